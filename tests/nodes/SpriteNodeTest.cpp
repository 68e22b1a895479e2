/*
 * Loads sprites from JSON descriptions and checks the four-vertex quad that results, first as data
 * (corner positions, texture coordinates, colour) and then as pixels drawn into an off-screen
 * target. Most tests go through the fixture's load(), which puts the path of a generated image in
 * place of IMG before parsing; some then call setters and look at the vertices again. Vertices run
 * top left, bottom left, top right, bottom right throughout. Bad input is covered too: it leads to
 * a fallback texture or a default, and loading still succeeds.
 */
#include "engine/nodes/SpriteNode.h"
#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Texture.hpp>
#include <array>
#include <gtest/gtest.h>

using namespace zeph;

namespace {

class SpriteNodeTest : public ::testing::Test {
protected:
    void SetUp() override { keepGraphicsOpen(); }

    // Loads a sprite from `description`, with "IMG" standing for `image`.
    void load(SpriteNode& sprite, const std::string& description) {
        Json::Value json = parseJson(withImage(description, image));
        // A fatal assertion in a helper leaves only the helper, so after a failed load the calling
        // test still runs on.
        ASSERT_TRUE(sprite.load(json));
    }

    // Members are built in the order they are declared, so the directory has to come before the
    // image that is saved into it.
    TempDir dir;
    // 20 x 10: red left half, blue right half.
    std::string image = saveImage(dir, "halves.png", 20, 10, [](unsigned x, unsigned) {
        return x < 10 ? sf::Color::Red : sf::Color::Blue;
    });
    // The sprites hold this world's address. They are locals of the tests, so they are gone before
    // the fixture destroys the world.
    World world{nullptr};
};

TEST_F(SpriteNodeTest, SizeComesFromTheImageTheRectOrTheDescription) {
    struct Case {
        const char* description;
        sf::Vector2f size;
        sf::IntRect rect;
    };
    // An explicit size wins, then the rect's width and height, then the whole image. A part left
    // out of a size or rect object counts as 0 and is not filled in from the image: {"x": 7} gives
    // 7 x 0, not 7 x 10. A rect that is a plain string gives an empty rect and so a 0 x 0 sprite.
    const Case cases[] = {
        {R"({"sprite": {"texture": "IMG"}})", {20, 10}, {0, 0, 20, 10}},
        {R"({"sprite": {"texture": "IMG", "rect": [2, 3, 5, 4]}})", {5, 4}, {2, 3, 5, 4}},
        {R"({"sprite": {"texture": "IMG", "rect": {"left": 2, "top": 3, "width": 5}}})",
         {5, 0},
         {2, 3, 5, 0}},
        {R"({"sprite": {"texture": "IMG", "rect": "all"}})", {0, 0}, {0, 0, 0, 0}},
        {R"({"size": [40, 30], "sprite": {"texture": "IMG"}})", {40, 30}, {0, 0, 20, 10}},
        {R"({"size": [0, 30], "sprite": {"texture": "IMG", "rect": [0, 0, 5, 5]}})",
         {0, 30},
         {0, 0, 5, 5}},
        {R"({"size": {"x": 7}, "sprite": {"texture": "IMG"}})", {7, 0}, {0, 0, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        SpriteNode sprite(&world);
        load(sprite, c.description);
        ASSERT_NE(sprite.texture, nullptr);
        // The sprite and a later lookup of the same path get the same pointer, so a change to the
        // texture would show in both.
        EXPECT_EQ(sprite.texture, getResourceManager()->getTexture(image));
        EXPECT_TRUE(sprite.texture->isRepeated());
        EXPECT_EQ(sprite.size, c.size);
        EXPECT_EQ(sprite.textureRect, c.rect);
        // For the size 5 x 4 these are (0, 0), (0, 4), (5, 0) and (5, 4); they depend on the size
        // alone, not on where the rect lies in the image.
        const std::array<sf::Vector2f, 4> corners = {sf::Vector2f(0, 0), sf::Vector2f(0, c.size.y),
                                                     sf::Vector2f(c.size.x, 0), c.size};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(sprite.vertices[i].position, corners[i]) << "vertex " << i;
            EXPECT_EQ(sprite.vertices[i].color, sf::Color::White) << "vertex " << i;
        }
    }
}

// The alignment "center" is remembered, not just the point it gave: 40 x 20 puts the origin at
// (20, 10), and setSize(60, 30) works it out again as (30, 15).
TEST_F(SpriteNodeTest, SetSizeMovesTheCornersAndKeepsTheAlignedOrigin) {
    SpriteNode sprite(&world);
    load(sprite, R"({"size": [40, 20], "origin": "center", "sprite": {"texture": "IMG"}})");
    EXPECT_EQ(sprite.getOrigin(), sf::Vector2f(20, 10));
    sprite.setSize(60, 30);
    EXPECT_EQ(sprite.getOrigin(), sf::Vector2f(30, 15));
    EXPECT_EQ(sprite.vertices[3].position, sf::Vector2f(60, 30));
    EXPECT_EQ(sprite.vertices[1].position, sf::Vector2f(0, 30));
}

TEST_F(SpriteNodeTest, TextureCoordinatesFollowBothFlips) {
    // Rectangle (2, 3, 5, 4): L 2, T 3, R 7, B 7. Corners: TL, BL, TR, BR.
    struct Case {
        bool flipped;
        bool flippedVertically;
        std::array<sf::Vector2f, 4> coords;
    };
    // Flips leave the vertex positions alone and swap only texture coordinates: the horizontal one
    // exchanges 2 and 7 in x, the vertical one 3 and 7 in y. They are independent, so with both
    // set the top left vertex reads (7, 7).
    const Case cases[] = {
        {false, false, {{{2, 3}, {2, 7}, {7, 3}, {7, 7}}}},
        {true, false, {{{7, 3}, {7, 7}, {2, 3}, {2, 7}}}},
        {false, true, {{{2, 7}, {2, 3}, {7, 7}, {7, 3}}}},
        {true, true, {{{7, 7}, {7, 3}, {2, 7}, {2, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flipped " << c.flipped << ", vertically " << c.flippedVertically);
        // A new sprite for each case, so that no flip carries over from the case before.
        SpriteNode sprite(&world);
        load(sprite, R"({"sprite": {"texture": "IMG", "rect": [2, 3, 5, 4]}})");
        sprite.setFlipped(c.flipped);
        sprite.setFlippedVertically(c.flippedVertically);
        EXPECT_EQ(sprite.flipped, c.flipped);
        EXPECT_EQ(sprite.flippedVertically, c.flippedVertically);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(sprite.vertices[i].texCoords, c.coords[i]) << "vertex " << i;
        }
    }
}

// The right edge is 2147483647 + 2147483647 = 4294967294, which a 32-bit int cannot hold, so the
// sum must not be made in int. The bottom edge is -5 + 2147483647 = 2147483642. The height 1e12 is
// cut to the largest int when the rect is read.
TEST_F(SpriteNodeTest, ExtremeRectanglesGiveFarCoordinatesWithoutOverflow) {
    SpriteNode sprite(&world);
    load(sprite, R"({"size": [10, 10],
                     "sprite": {"texture": "IMG", "rect": [2147483647, -5, 2147483647, 1e12]}})");
    EXPECT_EQ(sprite.textureRect, sf::IntRect(2147483647, -5, 2147483647, 2147483647));
    // Floats of this size lie hundreds apart, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(sprite.vertices[3].texCoords.x, 4294967294.f);
    EXPECT_FLOAT_EQ(sprite.vertices[3].texCoords.y, 2147483642.f);
}

// Whichever key is read first, the flip has to reach the coordinates taken from the image: the
// left corners get x 20 and the right ones x 0.
TEST_F(SpriteNodeTest, FlippedFromTheDescriptionAppliesToTheLoadedTexture) {
    SpriteNode sprite(&world);
    load(sprite, R"({"flipped": true, "sprite": {"texture": "IMG"}})");
    EXPECT_EQ(sprite.vertices[0].texCoords, sf::Vector2f(20, 0));
    EXPECT_EQ(sprite.vertices[3].texCoords, sf::Vector2f(0, 10));
}

TEST_F(SpriteNodeTest, FlipsMirrorThePictureOnScreen) {
    // Drawn 20 x 20 at the origin: each screen quadrant shows one image quadrant.
    const std::string quadrants = saveQuadrants(dir, "quadrants.png", 8);
    struct Case {
        bool flipped;
        bool flippedVertically;
        sf::Color topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {false, false, sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::Yellow},
        {true, false, sf::Color::Green, sf::Color::Red, sf::Color::Yellow, sf::Color::Blue},
        {false, true, sf::Color::Blue, sf::Color::Yellow, sf::Color::Red, sf::Color::Green},
        {true, true, sf::Color::Yellow, sf::Color::Blue, sf::Color::Green, sf::Color::Red},
    };
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(30, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flipped " << c.flipped << ", vertically " << c.flippedVertically);
        SpriteNode sprite(&world);
        sprite.setSize(20, 20);
        sprite.setTextureFile(quadrants);
        sprite.setFlipped(c.flipped);
        sprite.setFlippedVertically(c.flippedVertically);
        target.clear(sf::Color::White);
        sprite.draw(target, sf::RenderStates::Default, 0.f);
        const sf::Image shot = snapshot(target);
        // Samples at 5 and 15 are the middles of the 10-pixel quadrants, clear of blending at
        // their edges; (25, 25) lies outside the quad and must keep the background.
        EXPECT_EQ(shot.getPixel(5, 5), c.topLeft);
        EXPECT_EQ(shot.getPixel(15, 5), c.topRight);
        EXPECT_EQ(shot.getPixel(5, 15), c.bottomLeft);
        EXPECT_EQ(shot.getPixel(15, 15), c.bottomRight);
        EXPECT_EQ(shot.getPixel(25, 25), sf::Color::White);
    }
}

TEST_F(SpriteNodeTest, RectLargerThanTheImageTilesIt) {
    SpriteNode sprite(&world);
    // Two image widths across 40 pixels: red, blue, red, blue in 10-pixel columns.
    load(sprite, R"({"sprite": {"texture": "IMG", "rect": [0, 0, 40, 10]}})");
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(40, 10));
    target.clear(sf::Color::White);
    sprite.draw(target, sf::RenderStates::Default, 0.f);
    const sf::Image shot = snapshot(target);
    EXPECT_EQ(shot.getPixel(5, 5), sf::Color::Red);
    EXPECT_EQ(shot.getPixel(15, 5), sf::Color::Blue);
    // This column depends on the texture being repeated: with clamping, everything past x 20 would
    // take the blue of the image's right edge.
    EXPECT_EQ(shot.getPixel(25, 5), sf::Color::Red);
    EXPECT_EQ(shot.getPixel(35, 5), sf::Color::Blue);
}

TEST_F(SpriteNodeTest, WithoutTextureTheQuadIsPlainWhite) {
    SpriteNode sprite(&world);
    load(sprite, R"({"size": [4, 4]})");
    EXPECT_EQ(sprite.texture, nullptr);
    // The sample at (5, 5) lies outside the loaded 4 x 4 quad but inside this one, so it also
    // shows that the new size is what gets drawn.
    sprite.setSize(10, 10);
    EXPECT_EQ(sprite.getType(), NodeType::Sprite);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(20, 20));
    target.clear(sf::Color::Black);
    sprite.draw(target, sf::RenderStates::Default, 0.f);
    const sf::Image shot = snapshot(target);
    EXPECT_EQ(shot.getPixel(5, 5), sf::Color::White);
    EXPECT_EQ(shot.getPixel(15, 15), sf::Color::Black);
}

// A missing image does not leave the pointer null: the sprite points at the manager's own fallback
// and takes its natural size from it.
TEST_F(SpriteNodeTest, MissingImageShowsTheFallbackTexture) {
    SpriteNode sprite(&world);
    StderrCapture capture;
    load(sprite, R"({"sprite": {"texture": "no/such/sprite-image.png"}})");
    EXPECT_EQ(sprite.texture, &getResourceManager()->missingTexture);
    EXPECT_EQ(sprite.size, sf::Vector2f(110, 110));
}

TEST_F(SpriteNodeTest, TextureOfTheWrongTypeOrARectWithTextIsReported) {
    struct Case {
        const char* description;
        const char* message;
        bool textured;
        sf::IntRect rect;
    };
    // One bad element drops the whole rect, so the second case shows the full 20 x 10 image and
    // does not keep the usable numbers.
    const Case cases[] = {
        {R"({"sprite": {"texture": 5}})",
         "Key 'texture' should be a string, using the default\n",
         false,
         {}},
        {R"({"sprite": {"texture": "IMG", "rect": [0, "a", 5, 5]}})",
         "Sprite rect [0,\"a\",5,5] should hold whole numbers, showing the whole image\n",
         true,
         {0, 0, 20, 10}},
        {R"({"sprite": "IMG"})",
         "Key 'sprite' should be an object, using the default\n",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        SpriteNode sprite(&world);
        // Capturing starts before the load, and the whole output is compared, so a second message
        // would fail the case as well.
        StderrCapture capture;
        load(sprite, c.description);
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_EQ(sprite.texture != nullptr, c.textured);
        EXPECT_EQ(sprite.textureRect, c.rect);
    }
}

} // namespace
