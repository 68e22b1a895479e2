// Particle systems emit, lose particles to their lifetimes, top their pools up, shrink them,
// and come and go themselves while the render thread draws them.
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/NodeFactory.h"
#include "support/FrameCounter.h"
#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace zeph;

namespace {

const char* const particleConfig = R"({"type": "sprite", "size": [3, 3], "despawn": 0.05,
    "body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 1.5, "density": 1}]}})";

// Every tick the fountain's pool is resized (between 0 and 30 particles), and every 20 ticks a
// fresh burst replaces the last one, which is marked dead.
class ParticleChurnApplication : public Application {
public:
    void onTick() override {
        ++ticks;
        fountain->setParticleCount(static_cast<std::uint32_t>((ticks * 7) % 31));
        if (ticks % 20 == 0) {
            if (burst != nullptr) {
                burst->dead = true;
            }
            Json::Value description = parseJson(
                std::string(R"({"type": "particlesystem", "position": [200, 100], "burst": true,
                "particleCount": 12, "particleConfig": )") +
                particleConfig + "}");
            burst = createNode(scene, description);
            if (burst != nullptr) {
                scene->addChild(burst);
                ++bursts;
            }
        }
        if ((ticks > 240 && counter->frames > 30) || ticks > 3000) {
            running = false;
        }
    }
    World* scene = nullptr;
    ParticleSystem* fountain = nullptr;
    Node* burst = nullptr;
    FrameCounter* counter = nullptr;
    int ticks = 0;
    int bursts = 0;
};

TEST(ParticlesRunTest, PoolsChangeWhileFramesAreDrawn) {
    ParticleChurnApplication app;
    auto* world = new World(&app);
    Json::Value description =
        parseJson(std::string(R"({"type": "particlesystem", "position": [100, 100], "rate": 600,
        "particleCount": 20, "particleConfig": )") +
                  particleConfig + "}");
    Node* node = createNode(world, description);
    ASSERT_NE(node, nullptr);
    world->addChild(node);
    app.fountain = dynamic_cast<ParticleSystem*>(node);
    ASSERT_NE(app.fountain, nullptr);
    app.counter = new FrameCounter(world);
    world->addChild(app.counter);
    app.scene = world;
    app.root = world;

    app.run();

    EXPECT_LE(app.ticks, 3000) << "too few frames were drawn";
    EXPECT_GT(app.bursts, 10);
    EXPECT_LE(app.fountain->pool.size(), 30u);
    delete world;
}

} // namespace
