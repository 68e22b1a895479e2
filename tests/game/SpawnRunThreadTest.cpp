// The level spawns objects from its table on every tick and the objects remove themselves (or
// are marked dead) while the render thread draws the scene; animals burst into particles as
// they go.
#include "engine/scene/NodeFactory.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "nodes/NodeTestFiles.h"
#include "support/ChurnApplication.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zeph;
using namespace zeph::game;

namespace {

TEST(SpawnRunTest, ObjectsComeAndGoWhileFramesAreDrawn) {
    registerGameNodeTypes();
    TempDir dir;
    const std::string rock = dir.write("rock.json", R"({"type": "object", "size": [16, 16],
        "despawn": 0.1, "sprite": {"texture": "missing-rock.png"},
        "body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 8, "density": 1}]}})");
    const std::string sheep = dir.write("sheep.json", R"({"type": "animal", "size": [16, 16],
        "despawn": 0.2, "body": {"type": "kinematic", "linearVelocity": [0, 400],
            "shapes": [{"type": "circle", "radius": 8}]},
        "children": [{"type": "particlesystem", "identifier": "death", "burst": true,
            "particleCount": 4, "particleConfig": {"type": "sprite", "size": [2, 2],
                "despawn": 0.05, "body": {"type": "dynamic",
                    "shapes": [{"type": "circle", "radius": 1, "density": 1}]}}}]})");

    Level* level = nullptr;
    int spawned = 0;
    int killed = 0;
    // The level spawns on every tick, and every third spawned object is killed by hand.
    ChurnApplication app(240, [&](int) {
        level->spawnTimer = -1;
        Node* objects = level->findChild("objects");
        if (objects == nullptr) {
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(objects->childrenMutex);
        spawned = std::max<int>(spawned, static_cast<int>(objects->children.size()));
        int index = 0;
        for (Node* child : objects->children) {
            if (index++ % 3 == 0 && !child->dead) {
                child->dead = true;
                ++killed;
            }
        }
    });
    level = new Level(&app);
    Json::Value settings = parseJson(R"({"size": [400, 300], "gravity": [0, 30],
        "light": {"ambient": [40, 40, 60]}, "objects": [[1, ")" +
                                     rock + R"("], [1, ")" + sheep + R"("]],
        "children": [{"identifier": "objects"}]})");
    ASSERT_TRUE(level->load(settings));
    ASSERT_TRUE(loadChildren(settings["children"], level));
    level->seedSource = [] { return std::uint_fast64_t{5}; };

    EXPECT_TRUE(app.churnWhileDrawing(level)) << "too few frames were drawn";
    // Each killed object was spawned, drawn for a frame or so and deleted under the drawing.
    EXPECT_GT(killed, 50);
    EXPECT_GE(spawned, 2);
    // The short lifetimes keep the objects node from filling up.
    EXPECT_LT(level->findChild("objects")->children.size(), 60u);
    delete level;
}

} // namespace
