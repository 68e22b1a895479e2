/*
 * Ties a handler's entry in a World list to the life of one object. The registering constructors
 * append the handler and note which list it went to; reset, which the destructor and move
 * assignment also use, takes it out again. A null world marks an object that holds nothing.
 */
#include "engine/core/ContactRegistration.h"

#include "engine/core/World.h"

#include <algorithm>
#include <list>
#include <utility>

namespace zeph {

namespace {
// Takes the first entry of `handler` out of `handlers`, if any.
template <class Handler> void eraseFirst(std::list<Handler*>& handlers, Handler* handler) {
    const auto found = std::find(handlers.begin(), handlers.end(), handler);
    if (found != handlers.end()) {
        handlers.erase(found);
    }
}
} // namespace

ContactRegistration::ContactRegistration(World& world, ContactHandler& handler)
    : world(&world), kind(Kind::Contact), handler(&handler) {
    world.contactHandlers.push_back(&handler);
}

ContactRegistration::ContactRegistration(World& world, PreSolveHandler& handler)
    : world(&world), kind(Kind::PreSolve), handler(&handler) {
    world.preSolveHandlers.push_back(&handler);
}

ContactRegistration::ContactRegistration(World& world, PostSolveHandler& handler)
    : world(&world), kind(Kind::PostSolve), handler(&handler) {
    world.postSolveHandlers.push_back(&handler);
}

// The list stores the handler's address, not this object's, so a move leaves the entry and its
// place in the order untouched.
ContactRegistration::ContactRegistration(ContactRegistration&& other) noexcept
    : world(std::exchange(other.world, nullptr)), kind(other.kind),
      handler(std::exchange(other.handler, nullptr)) {}

ContactRegistration& ContactRegistration::operator=(ContactRegistration&& other) noexcept {
    // Moving onto itself would otherwise reset first and lose the registration.
    if (this != &other) {
        reset();
        world = std::exchange(other.world, nullptr);
        kind = other.kind;
        handler = std::exchange(other.handler, nullptr);
    }
    return *this;
}

ContactRegistration::~ContactRegistration() {
    reset();
}

void ContactRegistration::reset() {
    if (world == nullptr) {
        return;
    }
    // A void pointer must be cast back to the exact type it came from: a class deriving from two
    // handler types has a different address for each, and kind tells which was stored.
    switch (kind) {
    case Kind::Contact:
        eraseFirst(world->contactHandlers, static_cast<ContactHandler*>(handler));
        break;
    case Kind::PreSolve:
        world->preSolveHandlers.remove(static_cast<PreSolveHandler*>(handler));
        break;
    case Kind::PostSolve:
        eraseFirst(world->postSolveHandlers, static_cast<PostSolveHandler*>(handler));
        break;
    }
    // A second reset, or the destructor after one, then stops at the null check.
    world = nullptr;
    handler = nullptr;
}

} // namespace zeph
