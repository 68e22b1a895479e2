#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/LightNode.h"
#include "engine/scene/NodeFactory.h"
#include "support/FrameCounter.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace zeph;

namespace {

// Keeps adding short-lived lights to its scene while the render thread draws it, until enough
// lights have come and gone under enough frames.
class LightChurnApplication : public Application {
public:
    void onTick() override {
        ++ticks;
        if (ticks % 2 == 0) {
            Json::Value light = parseJson(R"({"type": "light", "position": [300, 200],
                "radius": 150, "despawn": 0.05, "color": [255, 200, 100]})");
            if (Node* node = createNode(scene, light)) {
                scene->addChild(node);
                ++added;
            }
        }
        if ((ticks > 120 && counter->frames > 30) || ticks > 3000) {
            running = false;
        }
    }
    World* scene = nullptr;
    FrameCounter* counter = nullptr;
    int ticks = 0;
    int added = 0;
};

TEST(LightsRunTest, LightsComeAndGoWhileFramesAreDrawn) {
    WorkingDirectory sources(ZEPH_SOURCE_DIR);
    LightChurnApplication app;
    auto* world = new World(&app);
    Json::Value settings = parseJson(R"({"gravity": [0, 5], "debug": true,
        "light": {"ambient": [40, 40, 60]}})");
    world->load(settings);
    // A falling body carrying a light of its own, and a wall that casts shadows.
    Json::Value children = parseJson(R"([
        {"position": [500, 100], "body": {"type": "dynamic",
            "shapes": [{"type": "circle", "radius": 20}]},
         "children": [{"type": "light", "radius": 120}]},
        {"opaque": false, "position": [420, 250], "body": {"type": "static",
            "shapes": [{"type": "box", "width": 20, "height": 200}]}}
    ])");
    ASSERT_TRUE(loadChildren(children, world));
    app.counter = new FrameCounter(world);
    world->addChild(app.counter);
    app.scene = world;
    app.root = world;

    app.run();

    EXPECT_LE(app.ticks, 3000) << "too few frames were drawn";
    EXPECT_GT(app.added, 50);
    // The carried light and the lights of the last few ticks are still registered.
    {
        std::lock_guard<std::recursive_mutex> lock(world->lighting.lightsMutex);
        EXPECT_GE(world->lighting.lights.size(), 1u);
        EXPECT_LE(world->lighting.lights.size(), 5u);
    }
    EXPECT_TRUE(world->debugDraw.layerReady);
    delete world;
}

} // namespace
