// Numbers far beyond anything sensible, in every numeric key of every node type: the node loads
// with at most one line for each such number, the first naming its key (a node's rotation is
// read as its body's "angle"), the world keeps stepping with finite bodies, and
// the scene draws.
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "game/GameNodeTypes.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

// One row of the table at the end of the suite. The members point to string literals, so copies of
// a case stay valid for the whole run.
struct EnormousCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Node description; "E" stands for the enormous number, "BODY" for a dynamic body.
    const char* description;
    // Text the line must contain when the value is refused; empty when the value is one the
    // engine may take (clamped or wrapped) without a word.
    const char* lineMentions;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of EnormousCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const EnormousCase& c, std::ostream* os) {
    *os << c.name;
}

// Both sizes fit a double but not a float, whose largest value is about 3.4028e38: 1e300 is far
// past that limit and 3.5e38 just past it. They are kept as text because they are pasted into
// JSON.
const char* const enormousValues[] = {"1e300", "-1e300", "3.5e38", "-3.5e38"};

// A dynamic body, for "BODY" in the descriptions.
const std::string dynamicBody =
    R"("body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 8, "density": 1}]})";

// Expands a case's description into JSON text. A capital E is replaced wherever it stands, so
// keys, type names and file names in a description must not contain one.
std::string withValue(std::string text, const std::string& value) {
    // The search resumes at the start of the inserted text, not after it. That ends because
    // dynamicBody has "body" in lower case and no "BODY" of its own.
    for (auto at = text.find("BODY"); at != std::string::npos; at = text.find("BODY", at)) {
        text.replace(at, 4, dynamicBody);
    }
    // Here the search steps over the inserted value. With "1e300", "[E, E]" becomes "[1e300, E]"
    // after the first pass, and the next search starts at index 6 and finds the second E at index
    // 8.
    for (std::string::size_type at = text.find('E'); at != std::string::npos;
         at = text.find('E', at + value.size())) {
        text.replace(at, 1, value);
    }
    return text;
}

// Must be given the description before withValue, while the placeholders are still there. "BODY"
// has no E and adds nothing: the JointAnchor case counts 2, from its anchor alone.
std::size_t enormousCount(const std::string& description) {
    return static_cast<std::size_t>(std::count(description.begin(), description.end(), 'E'));
}

// Walks Box2D's linked list of bodies and stops at the first bad one. A world without bodies gives
// true, so cases that make none pass this check.
bool bodiesFinite(const World& world) {
    for (const b2Body* body = world.physics->GetBodyList(); body != nullptr;
         body = body->GetNext()) {
        const b2Vec2 p = body->GetPosition();
        const b2Vec2 v = body->GetLinearVelocity();
        // isfinite refuses NaN as well as both infinities; a plain range comparison written the
        // other way round could let NaN through, since comparisons with it are false.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body->GetAngle()) ||
            !std::isfinite(v.x) || !std::isfinite(v.y)) {
            return false;
        }
    }
    return true;
}

// SceneTest already brings testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second testing::Test base.
class EnormousNumber : public SceneTest, public testing::WithParamInterface<EnormousCase> {
protected:
    void SetUp() override {
        // This override replaces the base's version, so the base's preparation has to be called by
        // hand.
        SceneTest::SetUp();
        // Has to come before createNode, because the descriptions name types such as "animal" and
        // "object".
        registerGameNodeTypes();
    }
};

TEST_P(EnormousNumber, LoadsWithOneLineAtMostAndKeepsRunning) {
    const EnormousCase& c = GetParam();
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64));
    for (const char* value : enormousValues) {
        // One test runs four values, so the trace tells which of them a failure belongs to.
        SCOPED_TRACE(value);
        World scene(nullptr);
        StderrCapture capture;
        Json::Value description = parseJson(withValue(c.description, value));
        // A null node is accepted: the world then stays without it, and the checks and ticks below
        // still run.
        if (Node* node = createNode(&scene, description)) {
            scene.addChild(node);
        }
        // One line at most for each enormous value, naming its key.
        // Empty lines do not count: one message has always been followed by one.
        std::vector<std::string> output = lines(capture.text());
        output.erase(std::remove(output.begin(), output.end(), ""), output.end());
        // The limit follows the placeholders: Position has two, so two lines pass and three fail.
        // The text was read before the ticks, so messages printed while running are not counted
        // here.
        EXPECT_LE(output.size(), enormousCount(c.description)) << capture.text();
        // Silence passes even for a case that names a key; the text is looked for just when
        // something was printed.
        if (!output.empty() && *c.lineMentions != '\0') {
            EXPECT_NE(output[0].find(c.lineMentions), std::string::npos) << output[0];
        }
        // Several ticks give the physics time to carry a large velocity or force into the
        // positions, which loading alone would not show.
        for (int tick = 0; tick < 5; ++tick) {
            scene.update(sf::seconds(1.f / 60));
            target.clear();
            scene.draw(target, sf::RenderStates::Default, 1.f / 60);
        }
        EXPECT_TRUE(bodiesFinite(scene));
    }
}

// To cover another key, add a row with sane numbers in its other keys, so that the E is what gets
// tested. The match is a case-sensitive substring: "Damping" fits both linearDamping and
// angularDamping, and "Velocity" both minVelocity and maxVelocity.
INSTANTIATE_TEST_SUITE_P(
    Keys, EnormousNumber,
    testing::Values(
        EnormousCase{"Position", R"({"position": [E, E], BODY})", "position"},
        EnormousCase{"Size", R"({"type": "sprite", "size": [E, E]})", "size"},
        EnormousCase{
            "Rotation",
            R"({"rotation": E, "body": {"type": "dynamic", "shapes": [{"type": "box", "width": 8, "height": 8, "density": 1}]}})",
            "angle"},
        EnormousCase{"Despawn", R"({"despawn": E})", "despawn"},
        EnormousCase{"Origin", R"({"type": "sprite", "size": [8, 8], "origin": [E, E]})", "origin"},
        EnormousCase{
            "LinearVelocity",
            R"({"body": {"type": "dynamic", "linearVelocity": [E, E], "shapes": [{"type": "circle", "radius": 8, "density": 1}]}})",
            "linearVelocity"},
        EnormousCase{
            "AngularVelocity",
            R"({"body": {"type": "dynamic", "angularVelocity": E, "shapes": [{"type": "circle", "radius": 8, "density": 1}]}})",
            "angularVelocity"},
        EnormousCase{
            "Damping",
            R"({"body": {"type": "dynamic", "linearDamping": E, "angularDamping": E, "shapes": [{"type": "circle", "radius": 8, "density": 1}]}})",
            "Damping"},
        EnormousCase{
            "GravityScale",
            R"({"body": {"type": "dynamic", "gravityScale": E, "shapes": [{"type": "circle", "radius": 8, "density": 1}]}})",
            "gravityScale"},
        EnormousCase{
            "Density",
            R"({"body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 8, "density": E}]}})",
            "density"},
        EnormousCase{
            "FrictionRestitution",
            R"({"body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 8, "density": 1, "friction": E, "restitution": E}]}})",
            ""},
        EnormousCase{
            "CircleRadius",
            R"({"body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": E, "density": 1}]}})",
            "radius"},
        EnormousCase{
            "BoxSize",
            R"({"body": {"type": "dynamic", "shapes": [{"type": "box", "width": E, "height": E, "density": 1}]}})",
            ""},
        EnormousCase{
            "PolygonPoints",
            R"({"body": {"type": "dynamic", "shapes": [{"type": "polygon", "points": [[0, 0], [E, 0], [0, E]], "density": 1}]}})",
            ""},
        EnormousCase{
            "ChainPoints",
            R"({"body": {"type": "static", "shapes": [{"type": "chain", "points": [[0, 0], [E, 0], [E, E]]}]}})",
            ""},
        EnormousCase{
            "JointAnchor",
            R"({BODY, "children": [{BODY, "joint": {"type": "revolute", "anchor": [E, E]}}]})", ""},
        EnormousCase{
            "SpriteRect",
            R"({"type": "sprite", "sprite": {"texture": "buttons/button.png", "rect": [E, E, E, E]}})",
            ""},
        EnormousCase{
            "SheetIndex",
            R"({"type": "sprite", "sprite": {"sheet": {"texture": "buttons/button.png", "sprites": [[0, 0, 8, 8]]}, "index": E}})",
            "index"},
        EnormousCase{
            "AnimationSpeedAndFrames",
            R"({"type": "sprite", "sprite": {"sheet": {"texture": "buttons/button.png", "sprites": [[0, 0, 8, 8], [8, 0, 8, 8]]}, "animations": {"default": {"frames": [0, 1], "speed": E}}}})",
            ""},
        EnormousCase{
            "AnimationFrameIndex",
            R"({"type": "sprite", "sprite": {"sheet": {"texture": "buttons/button.png", "sprites": [[0, 0, 8, 8]]}, "animations": {"default": {"frames": [E], "speed": 0.1}}}})",
            "Frame 0"},
        EnormousCase{
            "TextSize",
            R"({"type": "text", "text": {"font": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": E, "text": "x"}})",
            "Text size"},
        EnormousCase{
            "TextColor",
            R"({"type": "text", "text": {"font": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "color": [E, E, E, E], "text": "x"}})",
            ""},
        EnormousCase{"LightRadius",
                     R"({"type": "light", "radius": E, "openingAngle": E, "color": [E, E, E, E]})",
                     ""},
        EnormousCase{
            "ParticleRate",
            R"({"type": "particlesystem", "rate": E, "particleCount": 2, "particleConfig": {"body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 1, "density": 1}]}}})",
            "rate"},
        EnormousCase{
            "ParticleCount",
            R"({"type": "particlesystem", "particleCount": E, "particleConfig": {"body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 1, "density": 1}]}}})",
            "particleCount"},
        EnormousCase{
            "ParticleAngles",
            R"({"type": "particlesystem", "angle": E, "spread": E, "rate": 60, "particleCount": 2, "particleConfig": {"body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 1, "density": 1}]}}})",
            ""},
        EnormousCase{
            "ParticleVelocity",
            R"({"type": "particlesystem", "minVelocity": [E, E, E], "maxVelocity": [E, E, E], "rate": 60, "particleCount": 2, "particleConfig": {"body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 1, "density": 1}]}}})",
            "Velocity"},
        EnormousCase{
            "ObjectKeys",
            R"({"type": "object", "points": E, "energy": E, "brake": E, "body": {"type": "kinematic", "shapes": [{"type": "circle", "radius": 8}]}})",
            ""},
        EnormousCase{
            "AnimalKeys",
            R"({"type": "animal", "points": E, "energy": E, "body": {"type": "kinematic", "shapes": [{"type": "circle", "radius": 8}]}})",
            ""},
        EnormousCase{"ScrollingBackground",
                     R"({"type": "scrollingbg", "speed": E, "size": [64, 64]})", ""},
        EnormousCase{"Bar", R"({"type": "bar", "size": [E, 8]})", ""}),
    [](const testing::TestParamInfo<EnormousCase>& info) { return std::string(info.param.name); });

// The world's own keys.
TEST(EnormousWorldNumber, WorldKeysFallBackWithOneLineEach) {
    for (const char* value : enormousValues) {
        SCOPED_TRACE(value);
        World scene(nullptr);
        StderrCapture capture;
        Json::Value settings = parseJson(
            withValue(R"({"pixelToMeter": E, "gravity": [E, E], "size": [E, E]})", value));
        // Loaded before the body is created, so that the body is built under whatever scale and
        // gravity the world settled on.
        scene.load(settings);
        Json::Value body = parseJson(R"({)" + dynamicBody + R"(})");
        if (Node* node = createNode(&scene, body)) {
            scene.addChild(node);
        }
        for (int tick = 0; tick < 5; ++tick) {
            scene.update(sf::seconds(1.f / 60));
        }
        // Three keys allow three lines, although the settings hold five numbers: a pair such as
        // gravity gets one line. Unlike above, empty lines count here, and so does what the ticks
        // printed.
        EXPECT_LE(lines(capture.text()).size(), 3u) << capture.text();
        // The scale must be positive as well as finite, since lengths could not be converted
        // between pixels and metres with zero.
        EXPECT_TRUE(std::isfinite(scene.pixelToMeter) && scene.pixelToMeter > 0);
        EXPECT_TRUE(bodiesFinite(scene));
    }
}

} // namespace
