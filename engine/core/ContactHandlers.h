#pragma once

class b2Contact;
struct b2ContactImpulse;
struct b2Manifold;

namespace zeph {

class Node;

// Receivers of the World's physics contacts. They run on the logic thread inside the physics
// step, while the physics world is locked: bodies must not be created, destroyed, enabled,
// disabled or moved from here (use World::afterStep for that).

// Told of every pre-solve of the contacts it wants (see contactOwner), before the contact is
// resolved; may disable the contact for this step (b2Contact::SetEnabled).
class PreSolveHandler {
public:
    virtual ~PreSolveHandler() = default;
    // `contact` is about to be resolved; `oldManifold` is its manifold of the previous step.
    virtual void preSolve(b2Contact* contact, const b2Manifold* oldManifold) = 0;
    // The node whose contacts alone this handler acts on, or null (the default) for a handler
    // that wants every contact. The World hands an owned handler only the contacts one of whose
    // fixtures belongs to the owner's body. The answer must not change while registered.
    virtual const Node* contactOwner() const { return nullptr; }
};

// Told when two fixtures start and stop touching.
class ContactHandler {
public:
    virtual ~ContactHandler() = default;
    // `begin` is true when the fixtures of `contact` start touching, false when they part.
    virtual void contact(b2Contact* contact, bool begin) = 0;
};

// Told of every resolved contact with the impulses the solver applied.
class PostSolveHandler {
public:
    virtual ~PostSolveHandler() = default;
    // `contact` was resolved with `impulse`.
    virtual void postSolve(b2Contact* contact, const b2ContactImpulse* impulse) = 0;
};

} // namespace zeph
