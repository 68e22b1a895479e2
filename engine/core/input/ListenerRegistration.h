#pragma once

namespace zeph {

class Application;
class KeyListener;
class MouseListener;

// Keeps one listener in one of an application's input lists for as long as it lives: made, it
// appends the listener to keyListeners or mouseListeners; destroyed or reset, it takes that
// entry out again. A node that listens holds one as a member, so that it can never be told of
// a press after it is gone. The listener is called in list order with the others, as if it had
// been appended by hand (see Application::keyListeners).
//
// The application must outlive the registration. Logic thread, outside of a dispatch of the
// same list or inside it (a listener removed during a dispatch is not called afterwards).
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    // Appends `listener` to `application`'s keyListeners.
    ListenerRegistration(Application& application, KeyListener& listener);
    // Appends `listener` to `application`'s mouseListeners.
    ListenerRegistration(Application& application, MouseListener& listener);
    // Takes over `other`'s registration; `other` is left with none.
    ListenerRegistration(ListenerRegistration&& other) noexcept;
    // Drops this registration, then takes over `other`'s.
    ListenerRegistration& operator=(ListenerRegistration&& other) noexcept;
    ListenerRegistration(const ListenerRegistration&) = delete;
    ListenerRegistration& operator=(const ListenerRegistration&) = delete;
    ~ListenerRegistration();

    // Takes the listener out of its list now; nothing when there is none.
    void reset();
    // Whether a listener is registered through this object.
    bool registered() const { return application != nullptr; }

private:
    enum class Kind { Key, Mouse };

    Application* application = nullptr;
    Kind kind = Kind::Key;
    void* listener = nullptr;
};

} // namespace zeph
