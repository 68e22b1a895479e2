#include "engine/scene/NodeFactory.h"
#include "engine/scene/PhysicsGuards.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>

using namespace zeph;

namespace {

// A floor 4000 pixels wide whose top is at y = 390 pixels, below the shape under test: a body
// falling from y = -80 meets the huge shape first when it is built, and lands on this floor
// when it is not. (Touching an ordinary floor at the same time hides the abort.)
constexpr const char* ordinaryFloor =
    R"({"type": "box", "width": 4000, "height": 20, "origin": [0, 400]})";

struct HugeGeometryCase {
    const char* name;
    const char* floorBody; // the ordinary floor is appended to its "shapes"
    const char* fallingPosition;
    const char* message; // the whole of what is printed
};

// Parameters are shown by name in test output.
void PrintTo(const HugeGeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class HugeGeometry : public SceneTest, public testing::WithParamInterface<HugeGeometryCase> {
protected:
    Node* add(const Json::Value& description) {
        Node* node = createNode(&world, description);
        if (node != nullptr) {
            world.addChild(node);
        }
        return node;
    }
};

// Geometry that is finite but far too large for the physics library makes it abort in its
// time-of-impact code as soon as a body touches it. The loader names the key, skips the shape
// (or falls back to the default position) and builds the rest; a body then falls onto the
// ordinary floor and comes to rest on it.
TEST_P(HugeGeometry, IsRejectedAndTheWorldStillSteps) {
    world.physics->SetGravity(b2Vec2(0, 10));
    Json::Value floorDescription;
    floorDescription["body"] = parseJson(GetParam().floorBody);
    floorDescription["body"]["shapes"].append(parseJson(ordinaryFloor));
    Json::Value fallingDescription =
        parseJson(R"({"body": {"shapes": [{"width": 40, "height": 40, "density": 1}]}})");
    fallingDescription["position"] = parseJson(GetParam().fallingPosition);
    StderrCapture capture;
    Node* floor = add(floorDescription);
    Node* falling = add(fallingDescription);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(falling, nullptr);
    EXPECT_EQ(capture.text(), GetParam().message);
    ASSERT_EQ(fixturesOf(floor->body).size(), 1u) << "the ordinary floor is built";
    EXPECT_EQ(fixturesOf(falling->body).size(), 1u);

    // Stepped in a child process: an abort inside the physics library then fails this test
    // instead of ending the whole run. _Exit skips the leak check of the forked copy. The body,
    // 0.5 metres high, rests on the floor top at 4.875 metres, sinking in by the library's slop.
    EXPECT_EXIT(
        {
            for (int tick = 0; tick < 180; ++tick) {
                world.update(sf::seconds(1.f / 60));
            }
            const b2Vec2 position = falling->body->GetPosition();
            const bool resting =
                std::fabs(position.x) < 0.01f && position.y > 4.6f && position.y < 4.63f;
            std::_Exit(resting ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HugeGeometry,
    testing::Values(
        HugeGeometryCase{
            "BoxWide",
            R"({"type": "static", "shapes": [{"width": 1e22, "height": 20, "origin": [0, 40]}]})",
            "[0, -80]", "Key 'width' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{
            "BoxTall",
            R"({"type": "static", "shapes": [{"width": 80, "height": 2e22, "origin": [0, 1e22]}]})",
            "[0, -80]", "Key 'height' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"BoxFarCentre",
                         R"({"type": "static", "shapes": [{"width": 80, "origin": [1e22, 0]}]})",
                         "[0, -80]", "Key 'origin' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"Polygon",
                         R"({"type": "static", "shapes": [{"type": "polygon",
                            "points": [[-1e22, 30], [1e22, 30], [0, 1e22]]}]})",
                         "[0, -80]", "Key 'points' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"CircleHuge",
                         R"({"type": "static", "shapes": [{"type": "circle", "radius": 1e22,
                            "y": 1e22}]})",
                         "[0, -80]", "Key 'y' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"CircleRadius",
                         R"({"type": "static", "shapes": [{"type": "circle", "radius": 1e22}]})",
                         "[0, -80]", "Key 'radius' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"Edge",
                         R"({"type": "static", "shapes": [{"type": "edge",
                            "points": [[-1e25, 30], [1e25, 30]]}]})",
                         "[0, -80]", "Key 'points' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"EdgeGhostVertex",
                         R"({"type": "static", "shapes": [{"type": "edge",
                            "points": [[-2000, 30], [2000, 30]], "prev": {"x": -1e25}}]})",
                         "[0, -80]", "Key 'prev' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"Chain",
                         R"({"type": "static", "shapes": [{"type": "chain",
                            "points": [[-1e25, 30], [0, 30], [1e25, 30]]}]})",
                         "[0, -80]", "Key 'points' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"ChainGhostVertex",
                         R"({"type": "static", "shapes": [{"type": "chain",
                            "points": [[-2000, 30], [2000, 30]], "next": {"x": 1e25}}]})",
                         "[0, -80]", "Key 'next' reaches beyond 100000 metres, shape skipped\n"},
        HugeGeometryCase{"BodiesFarAway", R"({"type": "static", "position": [1e22, 0]})",
                         "[1e22, -80]",
                         "Key 'position' reaches beyond 100000 metres, using the default\n"
                         "Key 'position' reaches beyond 100000 metres, using the default\n"}),
    [](const testing::TestParamInfo<HugeGeometryCase>& info) { return info.param.name; });

TEST(PhysicsExtent, IsOneHundredKilometresEitherWay) {
    const std::pair<b2Vec2, bool> cases[] = {
        {{0, 0}, true},         {{1e5f, -1e5f}, true},   {{-1e5f, 1e5f}, true},
        {{100001.f, 0}, false}, {{0, -100001.f}, false}, {{1e20f, 0}, false},
    };
    for (const auto& [point, within] : cases) {
        EXPECT_EQ(withinPhysicsExtent(point), within) << point.x << ", " << point.y;
    }
}

class JointAnchorExtent : public SceneTest {};

TEST_F(JointAnchorExtent, AnchorBeyondTheExtentCreatesNoJoint) {
    Node* parent = createNode(&world, parseJson(R"({"body": {"type": "static"}})"));
    ASSERT_NE(parent, nullptr);
    world.addChild(parent);
    StderrCapture capture;
    Node* child = createNode(parent, parseJson(R"({"body": {"shapes": [{}],
        "joint": {"type": "distance", "anchor": [[0, 0], [1e22, 0]]}}})"));
    ASSERT_NE(child, nullptr);
    parent->addChild(child);
    EXPECT_EQ(capture.text(), "Joint anchor out of range, no joint created\n");
    EXPECT_EQ(child->joint, nullptr);
    EXPECT_EQ(fixturesOf(child->body).size(), 1u);
}

// In a world of 0.001 pixels per metre (1000 metres per pixel) finite pixel values far below
// the float limit become infinite metres: each is refused with one line, and every body stays
// finite through the steps.
class MetresFromFewPixels : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Json::Value settings = parseJson(R"({"pixelToMeter": 0.001})");
        ASSERT_TRUE(world.load(settings));
    }
    static bool bodiesFinite(b2World& physics) {
        for (b2Body* body = physics.GetBodyList(); body != nullptr; body = body->GetNext()) {
            if (!body->GetPosition().IsValid() || !body->GetLinearVelocity().IsValid() ||
                !std::isfinite(body->GetAngle())) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(MetresFromFewPixels, ValuesThatTurnInfiniteAreRefusedWithOneLine) {
    const struct {
        const char* description;
        const char* message;
    } cases[] = {
        {R"({"body": {"position": [3e38, 0], "shapes": [{}]}})",
         "Key 'position' should be a point with finite coordinates, using the default\n"},
        {R"({"body": {"linearVelocity": [0, -3e38], "shapes": [{}]}})",
         "Key 'linearVelocity' should be a point with finite coordinates, using the default\n"},
        {R"({"body": {"shapes": [{"type": "box", "width": 3e38, "height": 10}]}})",
         "Box shape has sizes out of range, shape skipped\n"},
        {R"({"body": {"shapes": [{"type": "circle", "radius": 3e38}]}})",
         "Circle shape has sizes out of range, shape skipped\n"},
        {R"({"body": {"shapes": [{"type": "polygon", "points": [[0, 0], [3e38, 0], [0, 5]]}]}})",
         "Key 'points' should be a point with finite coordinates, using the default\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        StderrCapture capture;
        Node* node = createNode(&world, parseJson(c.description));
        ASSERT_NE(node, nullptr);
        world.addChild(node);
        for (int i = 0; i < 10; ++i) {
            world.update(sf::seconds(1.f / 60));
        }
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_TRUE(bodiesFinite(*world.physics));
    }
}

TEST_F(MetresFromFewPixels, AJointAnchorThatTurnsInfiniteCreatesNoJoint) {
    Node* parent = createNode(&world, parseJson(R"({"body": {"type": "static"}})"));
    ASSERT_NE(parent, nullptr);
    world.addChild(parent);
    StderrCapture capture;
    Node* child = createNode(parent, parseJson(R"({"body": {"shapes": [{}],
        "joint": {"type": "revolute", "anchor": [3e38, 0]}}})"));
    ASSERT_NE(child, nullptr);
    parent->addChild(child);
    EXPECT_EQ(capture.text(), "Joint anchor out of range, no joint created\n");
    EXPECT_EQ(child->joint, nullptr);
}

TEST_F(MetresFromFewPixels, MovingABodyOutOfReachLeavesItWhereItIs) {
    Node* node = createNode(&world, parseJson(R"({"body": {"shapes": [{}]}, "position": [5, 6]})"));
    ASSERT_NE(node, nullptr);
    world.addChild(node);
    const b2Vec2 before = node->body->GetPosition();
    const struct {
        sf::Vector2f pixels;
        const char* message;
    } cases[] = {
        {{3e38f, 0}, "Position (3e+38, 0) is beyond the physics world's reach, body not moved\n"},
        {{0, 200}, "Position (0, 200) is beyond the physics world's reach, body not moved\n"},
    };
    for (const auto& c : cases) {
        StderrCapture capture;
        node->setPosition(c.pixels);
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_EQ(node->body->GetPosition(), before);
    }
    node->setPosition(50, -60);
    EXPECT_EQ(node->body->GetPosition(), b2Vec2(50 / 0.001f, -60 / 0.001f));
    EXPECT_TRUE(bodiesFinite(*world.physics));
}

} // namespace
