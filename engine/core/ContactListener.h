#pragma once

#include <box2d/b2_world_callbacks.h>

namespace zeph {

class World;

// Forwards the physics world's contact callbacks to the handler lists of its World.
class ContactListener : public b2ContactListener {
public:
    // Forwards to `world`'s lists.
    explicit ContactListener(World* world) : world(world) {}
    ~ContactListener() override = default;

    // Calls every contact handler with begin true, in list order.
    void BeginContact(b2Contact* contact) override;
    // Calls every contact handler with begin false, in list order.
    void EndContact(b2Contact* contact) override;
    // Hands the contact to the pre-solve handlers that want it.
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    // Calls every post-solve handler, in list order.
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // The World whose lists are called; not owned.
    World* world;
};

} // namespace zeph
