/*
 * Checks how a LightNode turns its description into a fan of vertices, shortens the fan's rays at
 * bodies that block light, and draws the result. Vertex 0 is the light's centre and the rim
 * follows from vertex 1, with positions relative to the light. Loading fixes the segment count and
 * the colour; world.update() then casts the rays and fills the rim, unless the light is hidden,
 * not rendered or too small. Most tests therefore add bodies and a light, run one tick and read
 * fanVertices. Worlds built with a null Application need no window, so just the tests on the view
 * and on drawing open graphics.
 */
#include "engine/nodes/LightNode.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/LightPointQuery.h"
#include "engine/nodes/LightingPass.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.f / 60);
// The colour at the end of an unblocked ray: brightness falls to 0 at the full radius while alpha
// stays 255.
const sf::Color rimBlack(0, 0, 0, 255);

// Counts the fixtures the physics world reports to the light's ray casts.
class CountingLight : public LightNode {
public:
    using LightNode::LightNode;
    // Box2D uses the returned value to clip or continue the ray, so the base class's answer is
    // passed on unchanged and counting does not alter the light.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        ++reports;
        return LightNode::ReportFixture(fixture, point, normal, fraction);
    }
    // Counts reported fixtures, not rays, and adds up over ticks: a ray that meets nothing adds
    // nothing.
    int reports = 0;
};

Node* addNode(World& world, const std::string& description) {
    Node* node = createNode(&world, parseJson(description));
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. On
    // failure the caller receives null.
    EXPECT_NE(node, nullptr) << description;
    if (node != nullptr) {
        world.addChild(node);
    }
    return node;
}

LightNode* addLight(World& world, const std::string& description) {
    // The cast is unchecked, so the description has to carry "type": "light".
    return static_cast<LightNode*>(addNode(world, description));
}

// Builds the light without the node factory, so that a subclass such as CountingLight can be used
// and the description needs no "type". The parent is set while load() runs and cleared again
// before addChild() receives the node.
template <class Light> Light* addLightOf(World& world, const std::string& description) {
    auto* light = new Light(&world);
    light->parent = &world;
    Json::Value json = parseJson(description);
    EXPECT_TRUE(light->load(json));
    light->parent = nullptr;
    world.addChild(light);
    return light;
}

// A static box of 100 x 400 pixels centred on (x, 300), with the given "opaque" entry ("" for
// none).
std::string wall(float x, const std::string& opaque) {
    // The given entry is spliced in front of "position" and so has to end with its own comma. A
    // wall at x 250 spans 200 to 300, which puts its near face 100 pixels from a light at x 100.
    return "{" + opaque + R"("position": [)" + std::to_string(x) + R"(, 300],
        "body": {"type": "static", "shapes": [{"type": "box", "width": 100, "height": 400}]}})";
}

// A light at (100, 300) whose first ray runs along +x; three rays over 20 degrees.
const char* const rightwardLight =
    R"({"type": "light", "position": [100, 300], "radius": 200, "openingAngle": 20})";

float length(sf::Vector2f v) {
    return std::hypot(v.x, v.y);
}

TEST(LightNodeTest, SegmentCountFollowsTheArcLength) {
    struct Case {
        const char* description;
        std::uint32_t segments;
        float openingAngle;
    };
    // The counts match one segment per 20 pixels of arc, rounded down: radius 200 over a full turn
    // is 1256.6 pixels and gives 62, while radius 10 over 90 degrees is 15.7 and gives 0. An
    // opening of 720 degrees is held to one full turn.
    const Case cases[] = {
        {R"({})", 62, 6.2831855f},
        {R"({"radius": 200, "openingAngle": 90})", 15, 1.5707964f},
        {R"({"radius": 200, "openingAngle": 720})", 62, 6.2831855f},
        {R"({"radius": 10, "openingAngle": 90})", 0, 1.5707964f},
        {R"({"radius": 400, "openingAngle": 45})", 15, 0.78539819f},
    };
    World world(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Json::Value json = parseJson(c.description);
        LightNode light(&world);
        ASSERT_TRUE(light.load(json));
        EXPECT_EQ(light.segmentCount, c.segments);
        EXPECT_FLOAT_EQ(light.openingAngle, c.openingAngle);
        // The centre, one rim vertex per segment and one more vertex, so even a light with 0
        // segments has two.
        ASSERT_EQ(light.fanVertices.size(), c.segments + 2);
        EXPECT_EQ(light.fanVertices[0].color, sf::Color::White);
    }
    // Turning a negative or NaN float into an unsigned integer is undefined in C++, so these
    // inputs have to come out as 0 without such a conversion.
    EXPECT_EQ(LightNode::segmentCountFor(200, -1.f), 0u);
    EXPECT_EQ(LightNode::segmentCountFor(std::nanf(""), 1.f), 0u);
}

TEST(LightNodeTest, OutOfRangeValuesAreReportedAndBounded) {
    struct Case {
        const char* description;
        std::uint32_t segments;
        const char* message;
    };
    // A radius that is too large is kept and just its vertex count is capped, while a negative
    // value falls back to the default, hence the usual 62 segments. 1e300 is finite as a double
    // but beyond a float's range, so it is refused as well.
    const Case cases[] = {
        {R"({"radius": 1e9})", LightNode::maxSegmentCount,
         "Light of radius 1e+09 would need 3.14159e+08 rim vertices, using 4096\n"},
        {R"({"radius": -5})", 62,
         "Key 'radius' should be a finite number of at least 0, using the default\n"},
        {R"({"openingAngle": -90})", 62,
         "Key 'openingAngle' should be a finite number of at least 0, using the default\n"},
        {R"({"angle": 1e300})", 62, "Key 'angle' should be a finite number, using the default\n"},
    };
    World world(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Json::Value json = parseJson(c.description);
        LightNode light(&world);
        StderrCapture capture;
        ASSERT_TRUE(light.load(json));
        EXPECT_EQ(light.segmentCount, c.segments);
        EXPECT_EQ(capture.text(), c.message);
    }
}

// In a world of few pixels per metre a finite radius or position in pixels can be beyond any
// float in metres: the radius falls back with one line, and a light out of reach is hidden
// instead of casting rays with infinite ends.
TEST(LightNodeTest, ValuesThatTurnInfiniteInMetresAreRefused) {
    World world(nullptr);
    // One pixel is 1000 metres here, so a value in pixels grows a thousandfold: 3.4e38 would
    // become 3.4e41, past a float's limit of about 3.4e38.
    Json::Value settings = parseJson(R"({"pixelToMeter": 0.001})");
    ASSERT_TRUE(world.load(settings));
    {
        Json::Value json = parseJson(R"({"radius": 3.4e38})");
        LightNode light(&world);
        StderrCapture capture;
        ASSERT_TRUE(light.load(json));
        EXPECT_EQ(
            capture.text(),
            "Key 'radius' should be a number that stays finite in metres, using the default\n");
        EXPECT_EQ(light.radius, 200.f);
    }
    // In the last case position and radius are each finite in metres, at 3e38, but the far end of
    // a ray, at their sum of 6e38, is not.
    const struct {
        const char* description;
        bool hidden;
    } cases[] = {
        {R"({"position": [100, 100]})", false},
        {R"({"position": [3.4e38, 0]})", true},
        {R"({"position": [0, -3.4e38]})", true},
        {R"({"position": [3e35, 0], "radius": 3e35})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        auto* light = addLightOf<LightNode>(world, c.description);
        // Starts after the light is loaded, so the empty text below shows that hiding the light in
        // update() prints nothing.
        StderrCapture capture;
        world.update(sf::seconds(1.f / 60));
        EXPECT_EQ(light->hidden, c.hidden);
        EXPECT_EQ(capture.text(), "");
        // A dead light is dropped at the next update, so the cases do not pile up in the shared
        // world.
        light->dead = true;
        world.update(sf::seconds(1.f / 60));
    }
}

TEST(LightNodeTest, ColorFromArrayOrSingleNumber) {
    struct Case {
        const char* description;
        sf::Color color;
        const char* message;
    };
    // A single number fills all four channels, alpha included. Entries left out of an array become
    // 255, and values outside 0 to 255 wrap: 256 becomes 0 and -1 becomes 255.
    const Case cases[] = {
        {R"({"color": 128})", sf::Color(128, 128, 128, 128), ""},
        {R"({"color": [255, 0, 0]})", sf::Color(255, 0, 0, 255), ""},
        {R"({"color": [10, 20, 30, 40]})", sf::Color(10, 20, 30, 40), ""},
        {R"({"color": [256, -1]})", sf::Color(0, 255, 255, 255), ""},
        {R"({"color": "red"})", sf::Color::White,
         "Key 'color' should be an array [r, g, b, a] or a number, using the default\n"},
    };
    World world(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Json::Value json = parseJson(c.description);
        LightNode light(&world);
        StderrCapture capture;
        ASSERT_TRUE(light.load(json));
        EXPECT_EQ(light.color, c.color);
        EXPECT_EQ(light.fanVertices[0].color, c.color);
        EXPECT_EQ(capture.text(), c.message);
    }
}

TEST(LightNodeTest, UnblockedRimRunsFromAngleOverTheOpeningInEqualSteps) {
    World world(nullptr);
    LightNode* light = addLight(world, R"({"type": "light", "position": [300, 200],
        "radius": 200, "angle": 30, "openingAngle": 90})");
    world.update(tick);
    ASSERT_EQ(light->segmentCount, 15u);
    EXPECT_FALSE(light->hidden);
    EXPECT_EQ(light->fanVertices[0].position, sf::Vector2f(0, 0));
    for (std::uint32_t k = 0; k < 15; ++k) {
        SCOPED_TRACE(k);
        // 15 rays leave 14 gaps, so the rays lie about 6.43 degrees apart and the last one falls
        // exactly on 30 + 90 = 120 degrees.
        const double theta = (30.0 + k * 90.0 / 14) * 3.14159265358979 / 180;
        const sf::Vertex& rim = light->fanVertices[k + 1];
        EXPECT_NEAR(rim.position.x, 200 * std::cos(theta), 1e-3);
        EXPECT_NEAR(rim.position.y, 200 * std::sin(theta), 1e-3);
        EXPECT_EQ(rim.color, rimBlack);
    }
}

TEST(LightNodeTest, RayStoppedHalfWayEndsThereAtHalfTheColour) {
    World world(nullptr);
    addNode(world, wall(250, R"("opaque": false,)"));
    LightNode* light = addLight(world, rightwardLight);
    world.update(tick);
    ASSERT_EQ(light->segmentCount, 3u);
    EXPECT_NEAR(light->fanVertices[1].position.x, 100, 1e-3);
    EXPECT_NEAR(light->fanVertices[1].position.y, 0, 1e-3);
    // The ray stops at 100 of 200 pixels, so 255 * (1 - 0.5) = 127.5 is cut to 127. Alpha is not
    // shaded.
    EXPECT_EQ(light->fanVertices[1].color, sf::Color(127, 127, 127, 255));
    // The slanted rays meet the wall a little further out, each shaded by its own fraction.
    for (std::uint32_t k = 1; k < 3; ++k) {
        SCOPED_TRACE(k);
        const sf::Vertex& rim = light->fanVertices[k + 1];
        const float fraction = length(rim.position) / 200;
        EXPECT_NEAR(rim.position.x, 100, 1e-3);
        EXPECT_GT(fraction, 0.5f);
        const auto shade = static_cast<sf::Uint8>(255 * (1 - fraction));
        EXPECT_NEAR(rim.color.r, shade, 1);
        EXPECT_EQ(rim.color.r, rim.color.g);
        EXPECT_EQ(rim.color.a, 255);
    }
}

TEST(LightNodeTest, OnlyBodiesThatAreNotOpaqueCastShadows) {
    struct Case {
        const char* opaque;
        bool shadow;
    };
    // A body stops light when its "opaque" entry is false; with true, or with no entry, the light
    // passes. The wall() strings in the other tests rely on this sense of the word.
    const Case cases[] = {
        {"", false},
        {R"("opaque": true,)", false},
        {R"("opaque": false,)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opaque);
        World world(nullptr);
        addNode(world, wall(250, c.opaque));
        LightNode* light = addLight(world, rightwardLight);
        world.update(tick);
        const sf::Vertex& first = light->fanVertices[1];
        // The first ray ends at the wall's near face, 100 pixels out, or runs its full 200.
        EXPECT_NEAR(first.position.x, c.shadow ? 100 : 200, 1e-3);
        EXPECT_EQ(first.color, c.shadow ? sf::Color(127, 127, 127, 255) : rimBlack);
    }
}

// The nearest blocking hit along a ray, as the physics world's own ray cast finds it.
class NearestBlockingHit : public b2RayCastCallback {
public:
    // Box2D reports fixtures along a ray in no fixed order, so the smallest fraction has to be
    // kept by comparison. Returning it clips the ray there; for a fixture that lets light through,
    // the earlier limit simply stays in force.
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (blocksLight(*fixture) && fraction < nearest) {
            nearest = fraction;
        }
        return nearest;
    }
    // A fraction of 1 is the ray's full length, so a value still at 1 means that nothing blocked
    // it.
    float nearest = 1;
};

// A static body at (x, y): a circle of radius 9 or a box of 14 x 9 pixels.
std::string crowdMember(float x, float y, bool circle, bool letsLightThrough) {
    // Leaving the entry out is what lets light through; a blocking body needs the explicit false.
    return std::string("{") + (letsLightThrough ? "" : R"("opaque": false, )") +
           R"("position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "body": {"type": "static", "shapes": [)" +
           (circle ? R"({"type": "circle", "radius": 9})"
                   : R"({"type": "box", "width": 14, "height": 9})") +
           "]}}";
}

TEST(LightNodeTest, RaysEndWhereThePhysicsWorldsRayCastEndsThem) {
    // Crowds around the light with a few or with many bodies that block light.
    struct Case {
        int bodies;
        int transparentEvery; // every n-th body lets light through
    };
    // These give 30, 50 and 80 blocking bodies. In the last case the circles and the transparent
    // bodies are the same ones, every third, so just boxes block there.
    for (const Case c : {Case{60, 2}, Case{60, 6}, Case{120, 3}}) {
        SCOPED_TRACE(std::to_string(c.bodies) + " bodies, every " +
                     std::to_string(c.transparentEvery) + "th transparent");
        World world(nullptr);
        for (int i = 0; i < c.bodies; ++i) {
            // Ten columns 37 pixels apart and rows 41 apart. The light at (190, 120) falls in a
            // gap between bodies; inside a blocking one it would be hidden and cast no rays.
            addNode(world, crowdMember(20 + (i % 10) * 37.f, 20 + (i / 10) * 41.f, i % 3 == 0,
                                       i % c.transparentEvery == 0));
        }
        const sf::Vector2f position(190, 120);
        LightNode* light = addLight(world, R"({"type": "light", "position": [190, 120],
            "radius": 200})");
        world.update(tick);
        ASSERT_FALSE(light->hidden);
        const float scale = world.pixelToMeter;
        const b2Vec2 start(position.x / scale, position.y / scale);
        // The first and last rays lie on the two ends of the opening, so there is one gap fewer
        // than there are rays.
        const float steps = static_cast<float>(light->segmentCount - 1);
        int shortened = 0;
        for (std::uint32_t k = 0; k < light->segmentCount; ++k) {
            SCOPED_TRACE(k);
            // Computed in float, with the angles in radians, because the rim is compared for exact
            // equality below; a different order of operations could change the last bit and fail
            // the test.
            const float theta = light->angle + static_cast<float>(k) * light->openingAngle / steps;
            sf::Vector2f rim(std::cos(theta) * light->radius, std::sin(theta) * light->radius);
            NearestBlockingHit hit;
            world.physics->RayCast(
                &hit, start, b2Vec2((position.x + rim.x) / scale, (position.y + rim.y) / scale));
            if (hit.nearest < 1) {
                rim *= hit.nearest;
                ++shortened;
            }
            EXPECT_EQ(light->fanVertices[k + 1].position, rim);
        }
        // Guards against an empty success: if no ray met a body, the comparison would say nothing
        // about blocking.
        EXPECT_GT(shortened, 0);
    }
}

TEST(LightNodeTest, BodyWithoutNodeCastsAShadow) {
    World world(nullptr);
    // A b2BodyDef is static by default, and no node is attached to this body. SetAsBox takes half
    // extents, so the box is 100 x 400 pixels around (250, 300), the same shape as wall(250, ...).
    b2BodyDef def;
    def.position.Set(250.f / 80, 300.f / 80);
    b2Body* body = world.physics->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(50.f / 80, 200.f / 80);
    body->CreateFixture(&box, 0.f);
    LightNode* light = addLight(world, rightwardLight);
    world.update(tick);
    EXPECT_NEAR(light->fanVertices[1].position.x, 100, 1e-3);
}

TEST(LightNodeTest, LightInsideABlockingBodyIsHidden) {
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque);
        World world(nullptr);
        addNode(world, wall(250, opaque ? R"("opaque": true,)" : R"("opaque": false,)"));
        auto* light = addLightOf<CountingLight>(
            world, R"({"position": [250, 300], "radius": 200, "openingAngle": 20})");
        world.update(tick);
        // The light sits at the wall's centre. A blocking wall hides it, while one that lets light
        // through leaves its first ray at the full 200 pixels.
        EXPECT_EQ(light->hidden, !opaque);
        if (opaque) {
            EXPECT_NEAR(light->fanVertices[1].position.x, 200, 1e-3);
        } else {
            EXPECT_EQ(light->reports, 0) << "a hidden light casts no rays";
            // The fan keeps the zero positions it had before the tick, as no ray was cast to fill
            // it.
            EXPECT_EQ(light->fanVertices[1].position, sf::Vector2f(0, 0));
        }
    }
}

TEST(LightNodeTest, LightWhoseCircleMissesTheViewCastsNoRays) {
    keepGraphicsOpen();
    WorkingDirectory sources(ZEPH_SOURCE_DIR);
    Application application;
    World world(&application);
    addNode(world, R"({"opaque": false, "position": [1350, 300],
        "body": {"type": "static", "shapes": [{"type": "box", "width": 100, "height": 400}]}})");
    auto* light = addLightOf<CountingLight>(
        world, R"({"position": [1250, 300], "radius": 200, "openingAngle": 20})");
    // The view spans x 0 to 1024; the light reaches from 1050 to 1450.
    world.update(tick);
    EXPECT_TRUE(light->hidden);
    EXPECT_EQ(light->reports, 0);
    EXPECT_EQ(light->fanVertices[1].position, sf::Vector2f(0, 0));

    // The view now spans x 500 to 1524 and takes in the light, so hiding is decided anew at each
    // update. The wall's near face at x 1300 is 50 pixels from the light, which gives the rim
    // position below.
    application.setSceneView(sf::View(sf::FloatRect(500, 0, 1024, 576)));
    world.update(tick);
    EXPECT_FALSE(light->hidden);
    EXPECT_GT(light->reports, 0);
    EXPECT_NEAR(light->fanVertices[1].position.x, 50, 1e-3);
}

TEST(LightNodeTest, LightsWithTooFewSegmentsOrNotRenderedKeepTheirFan) {
    World world(nullptr);
    addNode(world, wall(250, R"("opaque": false,)"));
    // Radius 10 over 90 degrees gives 0 segments, so there is no rim to cast rays for, although
    // the light is not hidden by the wall, which starts at x 200.
    auto* tiny = addLightOf<CountingLight>(
        world, R"({"position": [100, 300], "radius": 10, "openingAngle": 90})");
    auto* unrendered = addLightOf<CountingLight>(
        world, R"({"position": [100, 300], "radius": 200, "openingAngle": 20, "render": false})");
    world.update(tick);
    EXPECT_EQ(tiny->reports, 0);
    EXPECT_EQ(unrendered->reports, 0);
    EXPECT_EQ(unrendered->fanVertices[1].position, sf::Vector2f(0, 0));
}

TEST(LightNodeTest, LightIsListedInItsWorldsPassWhileItExists) {
    World world(nullptr);
    LightNode* first = addLight(world, R"({"type": "light"})");
    LightNode* second = addLight(world, R"({"type": "light"})");
    // The pass lists lights in the order in which they were added.
    EXPECT_EQ(world.lighting->lights, (std::list<LightNode*>{first, second}));
    first->dead = true;
    world.update(tick);
    EXPECT_EQ(world.lighting->lights, (std::list<LightNode*>{second}));

    // Moved into another world, it follows at its next update.
    World other(nullptr);
    // Removing the light from the list of children does not destroy it: the same pointer goes on
    // to the other world.
    world.children.remove(second);
    other.addChild(second);
    // This one update both enters the light in its new world's pass and takes it out of the old
    // one; the old world is not updated again.
    other.update(tick);
    EXPECT_TRUE(world.lighting->lights.empty());
    EXPECT_EQ(other.lighting->lights, (std::list<LightNode*>{second}));
}

// The fan drawn on its own: lit near the centre, fading outwards, dark behind a wall.
TEST(LightNodeTest, DrawnFanFadesAndLeavesAShadowBehindTheWall) {
    keepGraphicsOpen();
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque);
        World world(nullptr);
        // The wall spans x 160 to 180, so its near face is 60 pixels from the light and x 190 lies
        // behind it.
        addNode(world, std::string(R"({"opaque": )") + (opaque ? "true" : "false") +
                           R"(, "position": [170, 100], "body": {"type": "static",
            "shapes": [{"type": "box", "width": 20, "height": 200}]}})");
        LightNode* light =
            addLight(world, R"({"type": "light", "position": [100, 100], "radius": 100})");
        world.update(tick);

        sf::RenderTexture target;
        ASSERT_TRUE(target.create(200, 200));
        target.clear(sf::Color::Black);
        // Adding onto black leaves the fan's own colours in the picture, so the pixels below can
        // be compared with the expected brightness directly.
        light->drawLight(target, sf::RenderStates(sf::BlendAdd));
        const sf::Image shot = snapshot(target);
        EXPECT_GE(shot.getPixel(100, 100).r, 240);
        // Brightness falls linearly as 255 * (1 - d / 100): 178 at 30 pixels, 102 at 60 and 25 at
        // 90. This pixel is the same in both cases, because a ray cut at 60 ends with the shade
        // 102 and so keeps the same slope. The tolerance of 6 leaves room for the fan's straight
        // edges and for interpolation.
        EXPECT_NEAR(shot.getPixel(130, 100).r, 178, 6);
        EXPECT_NEAR(shot.getPixel(100, 160).r, 102, 6);
        if (opaque) {
            EXPECT_NEAR(shot.getPixel(190, 100).r, 25, 6);
        } else {
            EXPECT_EQ(shot.getPixel(190, 100).r, 0) << "in the wall's shadow";
        }
    }
}

} // namespace
