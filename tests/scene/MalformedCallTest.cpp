// Loader calls with what no scene file can express but code can hand in: a description that is
// not an object, a load without a parent, world scales that are no positive number. One line
// each, and nothing is built.
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace zeph;

namespace {

struct MalformedCall {
    const char* name;
    // Runs the call in `world`; returns whether it built a node.
    std::function<bool(World& world)> call;
    const char* expected;
};

TEST(MalformedCall, IsRefusedWithOneLine) {
    const MalformedCall cases[] = {
        {"DescriptionIsANumber",
         [](World& world) { return createNode(&world, Json::Value(5)) != nullptr; },
         "A node description should be an object\n"},
        {"DescriptionIsAnArray",
         [](World& world) { return createNode(&world, parseJson("[{}]")) != nullptr; },
         "A node description should be an object\n"},
        {"FileWithoutParent",
         [](World&) { return loadNodeFile(nullptr, "scene/shapes.json") != nullptr; },
         "Cannot load 'scene/shapes.json' without a parent node\n"},
        {"ChildrenWithoutParent",
         [](World&) {
             Json::Value children = parseJson("[{}]");
             return loadChildren(children, nullptr);
         },
         "Cannot attach children to a missing parent\n"},
    };
    for (const MalformedCall& c : cases) {
        SCOPED_TRACE(c.name);
        World world(nullptr);
        StderrCapture capture;
        EXPECT_FALSE(c.call(world));
        EXPECT_EQ(capture.text(), c.expected);
        EXPECT_TRUE(world.children.empty());
    }
}

TEST(MalformedCall, WorldScaleThatIsNoPositiveNumberKeepsTheDefault) {
    for (const char* value : {"0", "-80", "\"big\"", "1e300"}) {
        SCOPED_TRACE(value);
        World world(nullptr);
        Json::Value settings = parseJson(std::string(R"({"pixelToMeter": )") + value + "}");
        StderrCapture capture;
        EXPECT_TRUE(world.load(settings));
        EXPECT_EQ(world.pixelToMeter, 80.f);
        EXPECT_EQ(lines(capture.text()).size(), 1u) << capture.text();
        EXPECT_NE(capture.text().find("Key 'pixelToMeter' should be"), std::string::npos)
            << capture.text();
    }
}

} // namespace
