// The scene's 1024 x 576 view fitted into windows of other shapes: the geometry, the mouse
// mapping through it, and a resized real window whose overlay and light map stay on the scene.
#include "engine/core/Letterbox.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>

using namespace zeph;

namespace {

using zeph::Letterbox;

const sf::Vector2f kScene(1024.f, 576.f);

struct ShapeCase {
    const char* name;
    sf::Vector2u window;
    sf::FloatRect area; // in window pixels
};

// Wider than the scene (bars left and right), taller (bars above and below), and the sizes of
// two full screens: 1280 x 1024 (taller) and 1920 x 1080 (the scene's own shape, no bars).
const ShapeCase kShapes[] = {
    {"wider", {1600, 576}, {288.f, 0.f, 1024.f, 576.f}},
    {"taller", {1024, 1024}, {0.f, 224.f, 1024.f, 576.f}},
    {"fullscreen 1280x1024", {1280, 1024}, {0.f, 152.f, 1280.f, 720.f}},
    {"fullscreen 1920x1080", {1920, 1080}, {0.f, 0.f, 1920.f, 1080.f}},
};

TEST(LetterboxTest, SceneIsScaledUniformlyAndCentred) {
    const Letterbox box(kScene);
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        const sf::FloatRect area = box.pixelArea(c.window);
        EXPECT_NEAR(area.left, c.area.left, 1e-3);
        EXPECT_NEAR(area.top, c.area.top, 1e-3);
        EXPECT_NEAR(area.width, c.area.width, 1e-3);
        EXPECT_NEAR(area.height, c.area.height, 1e-3);
        // Uniform: the scene's shape is kept.
        EXPECT_NEAR(area.width / area.height, kScene.x / kScene.y, 1e-4);
        const sf::View view = box.view(c.window);
        EXPECT_EQ(view.getSize(), kScene);
        EXPECT_EQ(view.getCenter(), kScene / 2.f);
    }
}

TEST(LetterboxTest, MousePixelsMapThroughTheScaledView) {
    const Letterbox box(kScene);
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        // The scene's corners and centre, and a pixel on a bar (outside the scene).
        const sf::Vector2i topLeft(static_cast<int>(c.area.left), static_cast<int>(c.area.top));
        EXPECT_NEAR(box.mapPixelToScene(topLeft, c.window).x, 0, 1e-3);
        EXPECT_NEAR(box.mapPixelToScene(topLeft, c.window).y, 0, 1e-3);
        const sf::Vector2i centre(static_cast<int>(c.area.left + c.area.width / 2),
                                  static_cast<int>(c.area.top + c.area.height / 2));
        const sf::Vector2f mapped = box.mapPixelToScene(centre, c.window);
        EXPECT_NEAR(mapped.x, 512, 1e-3);
        EXPECT_NEAR(mapped.y, 288, 1e-3);
        const sf::Vector2f corner =
            box.mapPixelToScene(sf::Vector2i(static_cast<int>(c.area.left + c.area.width),
                                             static_cast<int>(c.area.top + c.area.height)),
                                c.window);
        EXPECT_NEAR(corner.x, 1024, 1e-3);
        EXPECT_NEAR(corner.y, 576, 1e-3);
        if (c.area.left > 0) {
            EXPECT_LT(box.mapPixelToScene({0, 10}, c.window).x, 0);
        }
        if (c.area.top > 0) {
            EXPECT_LT(box.mapPixelToScene({10, 0}, c.window).y, 0);
        }
    }
}

TEST(LetterboxTest, WindowWithNoAreaGetsTheWholeWindow) {
    const Letterbox box(kScene);
    EXPECT_EQ(box.viewport({0, 0}), sf::FloatRect(0, 0, 1, 1));
    EXPECT_EQ(box.viewport({0, 300}), sf::FloatRect(0, 0, 1, 1));
}

// The real window resized to each shape: the application maps mouse pixels through the
// letterboxed view it set up for the new size.
TEST(LetterboxTest, ApplicationMapsMouseThroughTheResizedWindow) {
    FakeTickClock clock;
    Application app(&clock);
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        app.window.setSize(c.window);
        ASSERT_TRUE(waitFor([&] { return app.window.getSize() == c.window; }));
        app.windowResized(app.window.getSize());
        // A quarter of the way into the scene, from its top-left corner.
        const sf::Vector2i pixel(static_cast<int>(c.area.left + c.area.width / 4),
                                 static_cast<int>(c.area.top + c.area.height / 4));
        const sf::Vector2f mapped = app.mapPixelToScene(pixel);
        EXPECT_NEAR(mapped.x, 256, 1);
        EXPECT_NEAR(mapped.y, 144, 1);
        // The window's own view (used for drawing) is the same.
        EXPECT_EQ(app.window.getView().getViewport(), Letterbox(kScene).viewport(c.window));
    }
}

// A world with an overlay panel at the scene's top-left and a light map whose ambient colour
// darkens the scene, drawn into a window made wider than the scene: the bars stay black, the
// panel sits at the scene's corner (not the window's) and the light map covers exactly the scene.
TEST(LetterboxTest, OverlayAndLightMapStayOnTheSceneInAResizedWindow) {
    FakeTickClock clock;
    Application app(&clock);
    app.clearColor = sf::Color::White;
    app.window.setSize({1600, 576});
    ASSERT_TRUE(waitFor([&] { return app.window.getSize() == sf::Vector2u(1600, 576); }));
    app.windowResized(app.window.getSize());

    World world(&app);
    Json::Value json = parseJson(R"({
        "size": [1024, 576],
        "light": {"enabled": true, "ambient": [128, 128, 128, 255]},
        "ui": [{"type": "sprite", "size": [100, 50], "position": [0, 0],
                "sprite": {"texture": ")" +
                                 fixturePath("buttons/button.png") + R"("}}]
    })");
    ASSERT_TRUE(world.load(json));
    app.root = &world;
    sf::Clock frameClock;
    app.renderFrame(frameClock);
    app.renderFrame(frameClock);
    app.root = nullptr;

    sf::Texture shot;
    ASSERT_TRUE(shot.create(1600, 576));
    shot.update(app.window);
    const sf::Image image = shot.copyToImage();
    // The bars.
    EXPECT_EQ(image.getPixel(100, 300), sf::Color::Black);
    EXPECT_EQ(image.getPixel(1500, 300), sf::Color::Black);
    // The scene, white under a grey light map: about half brightness, right up to its edges.
    for (const unsigned x : {290u, 800u, 1309u}) {
        const sf::Color lit = image.getPixel(x, 500);
        EXPECT_NEAR(lit.r, 128, 4) << "x " << x;
    }
    // The overlay's panel starts at the scene's corner (288, 0), not the window's.
    EXPECT_NE(image.getPixel(290, 2), image.getPixel(500, 300));
    EXPECT_EQ(image.getPixel(286, 2), sf::Color::Black);
}

} // namespace
