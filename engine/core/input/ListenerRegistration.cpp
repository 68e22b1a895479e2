/*
 * Ties a listener's entry in an application's key or mouse list to the life of a registration
 * object. Constructors append the entry, and reset, which the destructor and move assignment also
 * use, takes it out. A null `application` marks an object that holds nothing.
 */
#include "engine/core/input/ListenerRegistration.h"

#include "engine/core/Application.h"

#include <algorithm>
#include <list>
#include <utility>

namespace zeph {

namespace {
// Takes the first entry of `listener` out of `listeners`, if any.
template <class Listener> void eraseFirst(std::list<Listener*>& listeners, Listener* listener) {
    // Removes one entry only, so a listener registered through two objects stays listed until both
    // are reset.
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end()) {
        listeners.erase(found);
    }
}
} // namespace

ListenerRegistration::ListenerRegistration(Application& application, KeyListener& listener)
    : application(&application), kind(Kind::Key), listener(&listener) {
    application.keyListeners.push_back(&listener);
}

ListenerRegistration::ListenerRegistration(Application& application, MouseListener& listener)
    : application(&application), kind(Kind::Mouse), listener(&listener) {
    application.mouseListeners.push_back(&listener);
}

ListenerRegistration::ListenerRegistration(ListenerRegistration&& other) noexcept
    : application(std::exchange(other.application, nullptr)), kind(other.kind),
      listener(std::exchange(other.listener, nullptr)) {}

ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& other) noexcept {
    if (this != &other) {
        // The old entry must go first; once the members are overwritten, nothing could find it
        // again.
        reset();
        application = std::exchange(other.application, nullptr);
        kind = other.kind;
        listener = std::exchange(other.listener, nullptr);
    }
    return *this;
}

ListenerRegistration::~ListenerRegistration() {
    reset();
}

void ListenerRegistration::reset() {
    if (application == nullptr) {
        return;
    }
    if (kind == Kind::Key) {
        // `kind` tells which pointer type was stored as void*, and the cast must go back to
        // exactly that type.
        eraseFirst(application->keyListeners, static_cast<KeyListener*>(listener));
    } else {
        eraseFirst(application->mouseListeners, static_cast<MouseListener*>(listener));
    }
    application = nullptr;
    listener = nullptr;
}

} // namespace zeph
