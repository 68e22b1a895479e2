#pragma once

#include <box2d/b2_world_callbacks.h>

namespace zeph {

class World;

// Forwards the physics world's contact callbacks to the handler lists of its World.
class ContactListener : public b2ContactListener {
public:
    explicit ContactListener(World* world) : world(world) {}
    ~ContactListener() override = default;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    World* world;
};

} // namespace zeph
