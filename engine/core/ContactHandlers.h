#pragma once

class b2Contact;
struct b2ContactImpulse;
struct b2Manifold;

namespace zeph {

class Node;

// Receivers of the World's physics contacts. They run on the logic thread inside the physics
// step, while the physics world is locked: bodies must not be created, destroyed, enabled,
// disabled or moved from here (use World::afterStep for that).

class PreSolveHandler {
public:
    virtual ~PreSolveHandler() = default;
    virtual void preSolve(b2Contact* contact, const b2Manifold* oldManifold) = 0;
    // The node whose contacts alone this handler acts on, or null (the default) for a handler
    // that wants every contact. The World hands an owned handler only the contacts one of whose
    // fixtures belongs to the owner's body. The answer must not change while registered.
    virtual const Node* contactOwner() const { return nullptr; }
};

class ContactHandler {
public:
    virtual ~ContactHandler() = default;
    virtual void contact(b2Contact* contact, bool begin) = 0;
};

class PostSolveHandler {
public:
    virtual ~PostSolveHandler() = default;
    virtual void postSolve(b2Contact* contact, const b2ContactImpulse* impulse) = 0;
};

} // namespace zeph
