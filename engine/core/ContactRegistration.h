#pragma once

namespace zeph {

class World;
class ContactHandler;
class PreSolveHandler;
class PostSolveHandler;

// Keeps one handler in one of a World's contact handler lists for as long as it lives: made,
// it appends the handler to the list (contactHandlers, preSolveHandlers or postSolveHandlers);
// destroyed or reset, it takes that entry out again. A node that handles contacts holds one as
// a member, so that it can never be told of a contact after it is gone. The handler is called
// in list order with the others, as if it had been appended by hand.
//
// A handler is registered once per list; the World must outlive the registration. Logic
// thread, outside of a dispatch of the same list or inside it (a handler removed during a
// dispatch is not called afterwards).
class ContactRegistration {
public:
    ContactRegistration() = default;
    // Appends `handler` to `world`'s contact handlers.
    ContactRegistration(World& world, ContactHandler& handler);
    // Appends `handler` to `world`'s pre-solve handlers.
    ContactRegistration(World& world, PreSolveHandler& handler);
    // Appends `handler` to `world`'s post-solve handlers.
    ContactRegistration(World& world, PostSolveHandler& handler);
    // Takes over `other`'s registration; `other` is left with none.
    ContactRegistration(ContactRegistration&& other) noexcept;
    // Drops this registration, then takes over `other`'s.
    ContactRegistration& operator=(ContactRegistration&& other) noexcept;
    ContactRegistration(const ContactRegistration&) = delete;
    ContactRegistration& operator=(const ContactRegistration&) = delete;
    ~ContactRegistration();

    // Takes the handler out of its list now; nothing when there is none.
    void reset();
    // Whether a handler is registered through this object.
    bool registered() const { return world != nullptr; }

private:
    enum class Kind { Contact, PreSolve, PostSolve };

    World* world = nullptr;
    Kind kind = Kind::Contact;
    void* handler = nullptr;
};

} // namespace zeph
