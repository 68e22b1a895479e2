/*
 * Checks, pixel by pixel, how Box2D's debug shapes reach a World's debug layer and how that layer
 * is mixed into the drawn scene. The usual path is load() for the world settings, add() for a
 * static body, then world.update(), which fills the layer. After that, layer() reads the layer
 * alone, while frame() reads the composited picture. Scene descriptions use pixels and Box2D uses
 * metres, at 80 pixels to the metre, so expected pixels can be read straight from a description.
 */
#include "engine/nodes/DebugDraw.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <string>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.f / 60);
// b2Color(0.5, 0.9, 0.5) in whole channels, the colour the scene tests below expect for static
// bodies.
const sf::Color staticGreen(127, 229, 127, 255);

TEST(DebugDrawTest, LibraryColoursBecomeWholeChannels) {
    struct Case {
        b2Color color;
        sf::Color expected;
    };
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127. The case with
    // alpha 0 still expects 255, so the library's alpha does not carry over.
    const Case cases[] = {
        {b2Color(0.5f, 0.9f, 0.5f), staticGreen},
        {b2Color(0.9f, 0.7f, 0.7f), sf::Color(229, 178, 178, 255)},
        {b2Color(0.6f, 0.6f, 0.6f), sf::Color(153, 153, 153, 255)},
        {b2Color(1, 1, 1, 0), sf::Color(255, 255, 255, 255)},
        {b2Color(0, 0, 0), sf::Color(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DebugDraw::toColor(c.color), c.expected)
            << c.color.r << ", " << c.color.g << ", " << c.color.b;
    }
}

// A World with an application window (1024 x 576), so that it has a debug layer.
class DebugDrawSceneTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the fixture's members are constructed, so the Application and
    // the World already exist here.
    void SetUp() override { keepGraphicsOpen(); }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // its next line.
    void load(const std::string& description) {
        Json::Value json = parseJson(description);
        ASSERT_TRUE(world.load(json));
    }
    void add(const std::string& description) {
        Node* node = createNode(&world, parseJson(description));
        ASSERT_NE(node, nullptr);
        world.addChild(node);
    }
    sf::Image layer() { return world.debugDraw->layer->getTexture().copyToImage(); }

    // The world drawn over a black render texture of the window's size.
    sf::Image frame() {
        // A default-constructed render texture has size 0, so the first call creates it and later
        // calls in the same test reuse it.
        if (target.getSize().x == 0) {
            target.create(1024, 576);
        }
        target.clear(sf::Color::Black);
        world.draw(target, sf::RenderStates::Default, 1.f / 60);
        return snapshot(target);
    }

    // Members are built in this order and destroyed in reverse: the working directory is set
    // before the Application starts, and the World, which holds a pointer to the Application, goes
    // before it.
    WorkingDirectory sources{ZEPH_SOURCE_DIR};
    Application application;
    World world{&application};
    sf::RenderTexture target;
};

TEST_F(DebugDrawSceneTest, StaticFixturesAreDrawnInTheLibrarysGreen) {
    load(R"({"debug": true})");
    add(R"({"position": [200, 100], "body": {"type": "static",
             "shapes": [{"type": "box", "width": 80, "height": 40}]}})");
    add(R"({"position": [400, 300], "body": {"type": "static",
             "shapes": [{"type": "circle", "radius": 40}]}})");
    world.update(tick);
    ASSERT_TRUE(world.debugDraw->layerReady);
    const sf::Image drawn = layer();
    EXPECT_EQ(drawn.getPixel(200, 100), staticGreen) << "box";
    EXPECT_EQ(drawn.getPixel(235, 115), staticGreen) << "box corner";
    // The box spans x 160 to 240, so this pixel is 5 beyond its edge, while 235 above is 5 within
    // it.
    EXPECT_EQ(drawn.getPixel(245, 100), sf::Color::Transparent) << "right of the box";
    EXPECT_EQ(drawn.getPixel(400, 300), staticGreen) << "circle";
    EXPECT_EQ(drawn.getPixel(400, 337), staticGreen) << "circle, inside its rim";
    // The pixel's centre is 28.5 off on both axes, about 40.3 from the circle's centre and so just
    // past the radius of 40.
    EXPECT_EQ(drawn.getPixel(428, 328), sf::Color::Transparent) << "circle, outside its rim";
    EXPECT_EQ(drawn.getPixel(10, 10), sf::Color::Transparent);

    // Added onto the black scene, the layer shows as it is.
    const sf::Image shot = frame();
    EXPECT_EQ(shot.getPixel(200, 100), staticGreen);
    EXPECT_EQ(shot.getPixel(10, 10), sf::Color::Black);
}

TEST_F(DebugDrawSceneTest, OutlinedCircleSitsOnItsCentre) {
    // No tick has run, so the layer has to be made by hand before anything can be drawn on it.
    ASSERT_TRUE(world.debugDraw->createLayer());
    sf::RenderTexture& layer = *world.debugDraw->layer;
    layer.clear(sf::Color::Transparent);
    world.debugDraw->DrawCircle(b2Vec2(2, 1), 0.5f, b2Color(0.5f, 0.9f, 0.5f));
    // SFML updates a render texture's readable texture on display(); without it the copy below
    // could miss the circle.
    layer.display();
    const sf::Image drawn = layer.getTexture().copyToImage();
    // Radius 40 around (160, 80): the circle spans (120, 40) to (200, 120); its 5-pixel outline
    // lies just outside, and the inside stays clear.
    for (const sf::Vector2u at : {sf::Vector2u(160, 37), sf::Vector2u(160, 122),
                                  sf::Vector2u(117, 80), sf::Vector2u(202, 80)}) {
        EXPECT_EQ(drawn.getPixel(at.x, at.y), staticGreen) << at.x << ", " << at.y;
    }
    // In order: the centre, 5 pixels inside the rim, 3 pixels beyond the outline's outer edge at y
    // 35, and a corner of the bounding square, about 49 from the centre.
    for (const sf::Vector2u at : {sf::Vector2u(160, 80), sf::Vector2u(160, 45),
                                  sf::Vector2u(160, 32), sf::Vector2u(125, 45)}) {
        EXPECT_EQ(drawn.getPixel(at.x, at.y), sf::Color::Transparent) << at.x << ", " << at.y;
    }
}

TEST_F(DebugDrawSceneTest, NothingIsCompositedBeforeTheFirstTick) {
    load(R"({"debug": true})");
    add(R"({"position": [200, 100], "body": {"type": "static",
             "shapes": [{"type": "box", "width": 80, "height": 40}]}})");
    EXPECT_FALSE(world.debugDraw->layerReady);
    EXPECT_EQ(frame().getPixel(200, 100), sf::Color::Black);
    world.update(tick);
    EXPECT_EQ(frame().getPixel(200, 100), staticGreen);
}

TEST_F(DebugDrawSceneTest, WithDebugOffNothingIsDrawn) {
    add(R"({"position": [200, 100], "body": {"type": "static",
             "shapes": [{"type": "box", "width": 80, "height": 40}]}})");
    world.update(tick);
    EXPECT_FALSE(world.debug);
    EXPECT_FALSE(world.debugDraw->layerReady);
    EXPECT_FALSE(world.debugDraw->layerCreated)
        << "no layer is made for a World that never shows it";
    EXPECT_EQ(frame().getPixel(200, 100), sf::Color::Black);
}

// The layer is added first and the light map multiplies both: a half-grey ambient halves the
// outlines too.
TEST_F(DebugDrawSceneTest, DebugLayerLiesBelowTheLightMap) {
    load(R"({"debug": true, "light": {"ambient": [128, 128, 128]}})");
    add(R"({"position": [200, 100], "body": {"type": "static",
             "shapes": [{"type": "box", "width": 80, "height": 40}]}})");
    world.update(tick);
    // Drawn above the light map, the outline would keep its full 127 and 229; below it, about 63
    // and 114 remain.
    const sf::Color shown = frame().getPixel(200, 100);
    EXPECT_NEAR(shown.r, 127 * 128 / 255, 1);
    EXPECT_NEAR(shown.g, 229 * 128 / 255, 1);
}

TEST_F(DebugDrawSceneTest, EdgesAndChainsAreDrawnAsSegments) {
    load(R"({"debug": true})");
    add(R"({"body": {"type": "static", "shapes": [
             {"type": "edge", "points": [[100, 400], [300, 400]]},
             {"type": "chain", "points": [[500, 400], [700, 400], [700, 200]]}]}})");
    world.update(tick);
    const sf::Image drawn = layer();
    EXPECT_EQ(drawn.getPixel(200, 400), staticGreen);
    EXPECT_EQ(drawn.getPixel(600, 400), staticGreen);
    // A one-pixel line on a pixel boundary lands on one side of it.
    EXPECT_TRUE(drawn.getPixel(699, 300) == staticGreen || drawn.getPixel(700, 300) == staticGreen);
    // This point lies midway between the chain's two ends, (500, 400) and (700, 200), so it would
    // be coloured if the chain were closed or filled.
    EXPECT_EQ(drawn.getPixel(600, 300), sf::Color::Transparent);
}

} // namespace
