#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/UniformRandom.h"

#include <SFML/System/Vector3.hpp>
#include <box2d/b2_math.h>
#include <cstdint>
#include <json/value.h>
#include <optional>
#include <vector>

namespace zeph {

// Emits physical particles: every particle is an ordinary node with a body, built from one
// description ("particleConfig") through the node factory. The pool is built in advance and
// kept as inactive children; emitting wakes the next particle of the pool, puts it at the
// system's position and launches it in a random direction with a random speed and spin.
// A continuous system emits "rate" particles per second and recycles the pool round-robin; a
// burst fires the whole pool once, on its first update while active.
//
// Description: "particleConfig" (a file name or an inline node description), "rate",
// "burst", "load" (burst only: build the pool while loading), "particleCount", "angle" and
// "spread" (degrees), "minVelocity" and "maxVelocity" ([x, y, spin] in pixels per second and
// degrees per second).
//
// Particles leave the pool when they leave the tree (their own "despawn", or removed by other
// code): childRemoved drops them, so the system never touches a particle that is gone, and
// emission skips a particle already marked dead. The pool is not topped up by itself;
// setParticleCount(particleCount) builds the missing particles again.
//
// Threads: everything runs on the logic thread. Particles are attached and removed under
// childrenMutex, which the render thread holds while it draws them.
class ParticleSystem : public Node {
public:
    // Largest pool "particleCount" may ask for. One update launches each particle of the pool
    // at most once, however much is owed.
    static constexpr std::uint32_t maxParticleCount = 100000;

    // A particle system in `world`; load reads its description. Logic thread.
    explicit ParticleSystem(World* world);
    // Deletes the particles under childrenMutex, then the rest of the node.
    ~ParticleSystem() override;

    // The common keys, then the system's own (see above); fails only when Node::load does.
    bool load(Json::Value& json) override;
    NodeType getType() const override;
    // Emission: continuous, or the burst on the first update.
    void updateSelf(sf::Time dt) override;
    // Drops a particle that leaves the tree from the pool.
    void childRemoved(Node* child) override;

    // Grows or shrinks the pool to `count` particles, built from particleConfig. Stops at the
    // first particle that cannot be built, with one line on the diagnostics stream, and keeps
    // the particles built so far. A system inside maxNestedSystems other particle systems
    // builds none (one line): a configuration whose particles carry a burst of themselves
    // would otherwise grow for ever within one update, and every level of nesting multiplies
    // the bodies launched from one point, whose contact pairs grow with their square. A
    // particle may carry a system of its own (a spark with a trail); that system's particles
    // may not.
    void setParticleCount(std::uint32_t count);
    static constexpr int maxNestedSystems = 2;

    // The particles in creation order; each is also one of `children`, which own them. Every
    // entry has a body.
    std::vector<Node*> pool;
    // Target pool size ("particleCount").
    std::uint32_t particleCount = 0;
    // Index in `pool` of the particle emitted next.
    std::uint32_t nextParticle = 0;
    // Particles per second in continuous mode.
    float rate = 1;
    // Fire the whole pool once instead of emitting continuously.
    bool burst = false;
    // Start of the emission angle range, radians; 0 points along +x, pi/2 along +y (down).
    float angle = 0;
    // Width of the emission angle range, radians.
    float spread = 6.2831855f;
    // Lower bounds of the x speed and y speed (metres per second) and of the spin (radians
    // per second).
    sf::Vector3f minVelocity{0.5f, 0.5f, 0.f};
    // Upper bounds of the same three.
    sf::Vector3f maxVelocity{1.f, 1.f, 0.f};
    // Emissions owed: counted up by time, or set by the burst.
    float pending = 0;
    // Description every particle is built from; null until loaded.
    Json::Value particleConfig;
    // The burst has fired.
    bool burstDone = false;
    // Seeds of the random sources made on each emitting update; empty takes them from the
    // world (World::drawSeed: the random device, recorded or replayed).
    // Tests set a fixed sequence so that draws can be predicted.
    SeedSource seeds;

private:
    float scale() const;
    // Particle systems above this one in the tree, provisional parents included.
    int enclosingSystems() const;
    void readParticleConfig(const Json::Value& json);
    void readParticleCount(const Json::Value& json, bool buildNow);
    // [x, y, spin] in pixels and degrees per second, in metres and radians per second; a
    // missing element takes its part of `missingPixels`, an absent key leaves `current`.
    sf::Vector3f readVelocity(const Json::Value& json, const char* key, sf::Vector3f current,
                              sf::Vector3f missingPixels) const;
    // Builds one particle and appends it to the pool; false (with a line) when none is built.
    bool addParticle();
    void removeLastParticle();
    // Where this update's random sources take their seeds from.
    SeedSource drawnSeeds();
    // Adds the emissions this update owes: by time, or the whole pool for the burst.
    void oweEmissions(sf::Time dt);
    // One line, the first time the system cannot launch from where it is.
    void reportOutOfReach();
    // The next particle to emit, skipping particles marked dead; null when there is none.
    Node* takeNextParticle();
    // The system's position `pixels` in metres; null when it does not come out finite and
    // within the physics extent (a far position in a world of few pixels per metre).
    std::optional<b2Vec2> emissionPoint(sf::Vector2f pixels) const;
    void launch(Node& particle, const b2Vec2& from, float direction, float speedX, float speedY,
                float spin);

    // The position out of reach has been reported; it is reported once per system.
    bool outOfReachReported = false;
};

} // namespace zeph
