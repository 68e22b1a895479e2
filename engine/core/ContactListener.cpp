/*
 * Passes Box2D's four contact callbacks on to the World's handler lists, read afresh at each
 * callback; the handlers run before the callback returns, so still inside the physics step.
 */
#include "engine/core/ContactListener.h"

#include "engine/core/ListenerList.h"
#include "engine/core/World.h"

namespace zeph {

void ContactListener::BeginContact(b2Contact* contact) {
    forEachListener(world->contactHandlers,
                    [&](ContactHandler* handler) { handler->contact(contact, true); });
}

void ContactListener::EndContact(b2Contact* contact) {
    forEachListener(world->contactHandlers,
                    [&](ContactHandler* handler) { handler->contact(contact, false); });
}

void ContactListener::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    // The list dispatches by itself, since a handler with a contactOwner gets only contacts of
    // that owner's body.
    world->preSolveHandlers.dispatch(contact, oldManifold);
}

void ContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    forEachListener(world->postSolveHandlers,
                    [&](PostSolveHandler* handler) { handler->postSolve(contact, impulse); });
}

} // namespace zeph
