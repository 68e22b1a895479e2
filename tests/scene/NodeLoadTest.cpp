/*
 * Loads nodes from JSON descriptions and checks where the values end up. The origin table runs
 * Node::load on a stack node, while the body and flag tests go through createNode and delete the
 * returned node themselves. No update runs in between, so the checks see the state right after
 * loading.
 */
#include "engine/scene/NodeFactory.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <cmath>

using namespace zeph;

namespace {

struct OriginCase {
    const char* name;
    const char* description;
    sf::Vector2f origin;
    OriginAlignment code;
};

// Parameters are shown by name in test output.
void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.name;
}

class OriginFromJson : public SceneTest, public testing::WithParamInterface<OriginCase> {};

TEST_P(OriginFromJson, SetsOriginAndCode) {
    Node node(&world);
    Json::Value description = parseJson(GetParam().description);
    ASSERT_TRUE(node.load(description));
    EXPECT_EQ(node.getOrigin(), GetParam().origin);
    EXPECT_EQ(node.originAlignment, GetParam().code);
}

// The argument is pasted in as raw JSON through literal concatenation, so words must bring their
// own quotes: SIZED("7") gives {"size": [100, 50], "origin": 7}.
#define SIZED(origin) R"({"size": [100, 50], "origin": )" origin "}"

// A word or value that names no alignment falls back to Center, (50, 25) here. An array or object
// gives a fixed origin with code None, and a missing coordinate takes half the size: [10] becomes
// (10, 25). Without a size the origin is (0, 0), but the code is still kept.
INSTANTIATE_TEST_SUITE_P(
    Table, OriginFromJson,
    testing::Values(
        OriginCase{"TopLeft", SIZED(R"("top-left")"), {0, 0}, OriginAlignment::TopLeft},
        OriginCase{"TopRight", SIZED(R"("top-right")"), {100, 0}, OriginAlignment::TopRight},
        OriginCase{"TopCenter", SIZED(R"("top-center")"), {50, 0}, OriginAlignment::TopCenter},
        OriginCase{"CenterLeft", SIZED(R"("center-left")"), {0, 25}, OriginAlignment::CenterLeft},
        OriginCase{
            "CenterRight", SIZED(R"("center-right")"), {100, 25}, OriginAlignment::CenterRight},
        OriginCase{"BottomLeft", SIZED(R"("bottom-left")"), {0, 50}, OriginAlignment::BottomLeft},
        OriginCase{
            "BottomRight", SIZED(R"("bottom-right")"), {100, 50}, OriginAlignment::BottomRight},
        OriginCase{
            "BottomCenter", SIZED(R"("bottom-center")"), {50, 50}, OriginAlignment::BottomCenter},
        OriginCase{"CenterWord", SIZED(R"("center")"), {50, 25}, OriginAlignment::Center},
        OriginCase{"Misspelt", SIZED(R"("centre-left")"), {50, 25}, OriginAlignment::Center},
        OriginCase{"Number", SIZED("7"), {50, 25}, OriginAlignment::Center},
        OriginCase{"Boolean", SIZED("true"), {50, 25}, OriginAlignment::Center},
        OriginCase{"Null", SIZED("null"), {50, 25}, OriginAlignment::Center},
        OriginCase{"ArrayOneElement", SIZED("[10]"), {10, 25}, OriginAlignment::None},
        OriginCase{"ArrayFull", SIZED("[10, 3]"), {10, 3}, OriginAlignment::None},
        OriginCase{"ObjectOnlyY", SIZED(R"({"y": 4})"), {50, 4}, OriginAlignment::None},
        OriginCase{
            "NoSizeYet", R"({"origin": "bottom-center"})", {0, 0}, OriginAlignment::BottomCenter}),
    [](const testing::TestParamInfo<OriginCase>& info) { return info.param.name; });

#undef SIZED

using NodeLoad = SceneTest;

// The size is still unset when the origin is read, so only the stored code lets setSize work out
// (100 / 2, 50) afterwards.
TEST_F(NodeLoad, AlignmentIsReappliedBySetSize) {
    Node node(&world);
    Json::Value description = parseJson(R"({"origin": "bottom-center"})");
    node.load(description);
    node.setSize(100, 50);
    EXPECT_EQ(node.getOrigin(), sf::Vector2f(50, 50));
}

TEST_F(NodeLoad, RotationAndPositionGoToTheNodeWithoutBody) {
    Node* node = createNode(&world, parseJson(R"({"rotation": 90, "position": {"x": 3}})"));
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getRotation(), 90);
    EXPECT_EQ(node->getPosition(), sf::Vector2f(3, 0));
    EXPECT_EQ(node->body, nullptr);
    delete node;
}

// The node's outer keys win over the body's own angle and position. At 80 pixels per metre, [40,
// 80] becomes (0.5, 1) metres, and the node's own transform stays at zero.
TEST_F(NodeLoad, RotationAndPositionGoToTheBody) {
    Node* node = createNode(&world, parseJson(R"({"rotation": 90, "position": [40, 80],
        "body": {"angle": 10, "position": [800, 800]}})"));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->body, nullptr);
    EXPECT_FLOAT_EQ(node->body->GetAngle(), 90 * 3.1415927f * 0.0055555557f);
    EXPECT_NEAR(node->body->GetAngle(), 1.5707964f, 1e-6);
    EXPECT_EQ(node->body->GetPosition(), b2Vec2(0.5f, 1.f));
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
    EXPECT_EQ(node->getPosition(), sf::Vector2f(0, 0));
    EXPECT_EQ(reinterpret_cast<Node*>(node->body->GetUserData().pointer), node);
    // Deleting the node must also destroy its body, or the world would keep a body whose user data
    // points to freed memory.
    delete node;
    EXPECT_EQ(world.physics->GetBodyCount(), 0);
}

// The numbers 0 and 1 are accepted as booleans, and "despawn" fills lifetime.
TEST_F(NodeLoad, CommonFlagsAreRead) {
    Node* node = createNode(&world, parseJson(R"({"opaque": false, "despawn": 0.5,
        "render": false, "active": 0, "flipped": 1, "identifier": "id"})"));
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->opaque);
    EXPECT_FLOAT_EQ(node->lifetime, 0.5f);
    EXPECT_FALSE(node->render);
    EXPECT_FALSE(node->active);
    EXPECT_TRUE(node->flipped);
    EXPECT_EQ(node->identifier, "id");
    delete node;
}

} // namespace
