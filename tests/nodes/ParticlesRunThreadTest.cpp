// Particle systems emit, lose particles to their lifetimes, top their pools up, shrink them,
// and come and go themselves while the render thread draws them.
#include "engine/core/World.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/NodeFactory.h"
#include "support/ChurnApplication.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

const char* const particleConfig = R"({"type": "sprite", "size": [3, 3], "despawn": 0.05,
    "body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 1.5, "density": 1}]}})";

TEST(ParticlesRunTest, PoolsChangeWhileFramesAreDrawn) {
    World* world = nullptr;
    ParticleSystem* fountain = nullptr;
    Node* burst = nullptr;
    int bursts = 0;
    // Every tick the fountain's pool is resized (between 0 and 30 particles), and every 20
    // ticks a fresh burst replaces the last one, which is marked dead.
    ChurnApplication app(240, [&](int tick) {
        fountain->setParticleCount(static_cast<std::uint32_t>((tick * 7) % 31));
        if (tick % 20 != 0) {
            return;
        }
        if (burst != nullptr) {
            burst->dead = true;
        }
        Json::Value description = parseJson(
            std::string(R"({"type": "particlesystem", "position": [200, 100], "burst": true,
            "particleCount": 12, "particleConfig": )") +
            particleConfig + "}");
        burst = createNode(world, description);
        if (burst != nullptr) {
            world->addChild(burst);
            ++bursts;
        }
    });
    world = new World(&app);
    Json::Value description =
        parseJson(std::string(R"({"type": "particlesystem", "position": [100, 100], "rate": 600,
        "particleCount": 20, "particleConfig": )") +
                  particleConfig + "}");
    Node* node = createNode(world, description);
    ASSERT_NE(node, nullptr);
    world->addChild(node);
    fountain = dynamic_cast<ParticleSystem*>(node);
    ASSERT_NE(fountain, nullptr);

    EXPECT_TRUE(app.churnWhileDrawing(world)) << "too few frames were drawn";
    EXPECT_GT(bursts, 10);
    EXPECT_LE(fountain->pool.size(), 30u);
    delete world;
}

} // namespace
