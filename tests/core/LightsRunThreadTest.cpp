/*
 * Adds short-lived lights from a tick callback while frames of the same world are drawn, then
 * checks that the set of registered lights has stayed small. The application takes the callback
 * and the world takes the application, so the callback reaches the world through a pointer that is
 * filled in before the churn starts.
 */
#include "engine/core/World.h"
#include "engine/nodes/DebugDraw.h"
#include "engine/nodes/LightNode.h"
#include "engine/nodes/LightingPass.h"
#include "engine/scene/NodeFactory.h"
#include "support/ChurnApplication.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

TEST(LightsRunTest, LightsComeAndGoWhileFramesAreDrawn) {
    WorkingDirectory sources(ZEPH_SOURCE_DIR);
    World* world = nullptr;
    int added = 0;
    // A short-lived light every other tick.
    ChurnApplication app(120, [&](int tick) {
        if (tick % 2 != 0) {
            return;
        }
        Json::Value light = parseJson(R"({"type": "light", "position": [300, 200],
            "radius": 150, "despawn": 0.05, "color": [255, 200, 100]})");
        if (Node* node = createNode(world, light)) {
            world->addChild(node);
            ++added;
        }
    });
    world = new World(&app);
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

    EXPECT_TRUE(app.churnWhileDrawing(world)) << "too few frames were drawn";
    // Odd ticks add nothing, so 51 lights need a run of at least 101 consecutive ticks.
    EXPECT_GT(added, 50);
    // The carried light and the lights of the last few ticks are still registered.
    {
        // The guard has its own block so that the mutex is released before the world is deleted.
        // The upper bound of 5, against more than 50 lights added, shows that expired lights leave
        // the list too.
        std::lock_guard<std::recursive_mutex> lock(world->lighting->lightsMutex);
        EXPECT_GE(world->lighting->lights.size(), 1u);
        EXPECT_LE(world->lighting->lights.size(), 5u);
    }
    EXPECT_TRUE(world->debugDraw->layerReady);
    // Deleted by hand while the application it was built with is still alive.
    delete world;
}

} // namespace
