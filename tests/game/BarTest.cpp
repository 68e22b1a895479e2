/*
 * Checks how setFill turns a fraction into the size and texture rectangle of the bar's "full"
 * child. The fraction is held to 0..1, and the child is then cut to a whole number of steps, where
 * a step is the bar's width divided by its texture width, truncated but at least 1 pixel. The
 * first tests read the child's numbers without textures; the last one loads images, draws the bar
 * and reads pixels back.
 */
#include "game/Bar.h"

#include "engine/core/World.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zeph;
using namespace zeph::game;

namespace {

// A bar `width` x 30 pixels over `steps` texture pixels, with a "full" child whose texture
// rectangle starts as [0, 2, steps, 10].
class BarTest : public ::testing::Test {
protected:
    SpriteNode* makeBar(int steps, float width) {
        bar.setTexture(nullptr, sf::IntRect(0, 0, steps, 10));
        bar.setSize(width, 30);
        auto* full = new SpriteNode(&world);
        full->identifier = "full";
        full->setTexture(nullptr, sf::IntRect(0, 2, steps, 10));
        bar.addChild(full);
        return full;
    }

    // The bar keeps a pointer to the world, so the world is declared first: it is built before the
    // bar and destroyed after it.
    World world{nullptr};
    Bar bar{&world};
};

// With 7 steps over 300 pixels, 300 / 7 truncates to a step of 42. Half full is 150 / 42 = 3.57,
// so 3 steps are drawn: 126 pixels wide, showing 3 texture pixels. NaN has to come out as empty,
// although it compares false with both limits.
TEST_F(BarTest, FillIsClampedAndDrawnInWholeSteps) {
    struct Case {
        int steps;
        float width;
        float fraction;
        int textureWidth;
        float drawnWidth;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {100, 300, 0.505f, 50, 150}, // step 3: 300 x 0.505 / 3 = 50.5, truncated to 50
        {100, 50, 0.5f, 50, 25},     // 50 / 100 truncates to 0: step 1
        {100, 300, 1.5f, 100, 300},  {100, 300, 1.f, 100, 300}, {100, 300, -0.2f, 0, 0},
        {100, 300, 0.f, 0, 0},       {100, 300, nan, 0, 0},     {100, 300, 0.999f, 99, 297},
        {100, 100, 0.255f, 25, 25},  {10, 300, 0.55f, 5, 150},  {7, 300, 0.5f, 3, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.steps << " steps, " << c.width << " wide, fill " << c.fraction);
        // A world and bar for this case alone, so that no "full" child of an earlier case can be
        // the one that is filled.
        World caseWorld(nullptr);
        Bar caseBar(&caseWorld);
        caseBar.setTexture(nullptr, sf::IntRect(0, 0, c.steps, 10));
        caseBar.setSize(c.width, 30);
        auto* full = new SpriteNode(&caseWorld);
        full->identifier = "full";
        // The left edge of 4 and top of 2 must survive the fill; only the width of the rectangle
        // may change.
        full->setTexture(nullptr, sf::IntRect(4, 2, c.steps, 10));
        // Starts flipped so that the check below proves that filling clears the flip.
        full->setFlipped(true);
        caseBar.addChild(full);

        caseBar.setFill(c.fraction);
        EXPECT_EQ(full->textureRect, sf::IntRect(4, 2, c.textureWidth, 10));
        EXPECT_EQ(full->size, sf::Vector2f(c.drawnWidth, 30));
        EXPECT_FALSE(full->flipped);
        // Vertex 3 is the bottom right corner. Its position and texture coordinates show that the
        // vertices were rebuilt, not just the size and rectangle.
        EXPECT_EQ(full->vertices[3].position, sf::Vector2f(c.drawnWidth, 30));
        EXPECT_EQ(full->vertices[3].texCoords,
                  sf::Vector2f(4.f + static_cast<float>(c.textureWidth), 12));
    }
}

// A texture width of 0 gives nothing to divide the bar by, so the fill moves by single pixels: 300
// x 0.505 = 151.5, truncated to 151.
TEST_F(BarTest, BarWithoutTextureWidthFillsSmoothly) {
    SpriteNode* full = makeBar(0, 300);
    StderrCapture capture;
    bar.setFill(0.505f);
    EXPECT_EQ(full->textureRect.width, 0);
    EXPECT_EQ(full->size, sf::Vector2f(151, 30));
    EXPECT_EQ(capture.text(), "");
}

// The first fill finds no child at all, the second a child with the right name that is a plain
// Node and not a SpriteNode. Both must leave everything as it was.
TEST_F(BarTest, BarWithoutFullSpriteShowsNothingAndKeepsGoing) {
    bar.setTexture(nullptr, sf::IntRect(0, 0, 100, 10));
    bar.setSize(300, 30);
    bar.setFill(0.5f);
    auto* plain = new Node(&world);
    plain->identifier = "full";
    bar.addChild(plain);
    bar.setFill(0.5f);
    EXPECT_EQ(plain->size, sf::Vector2f(0, 0));
    EXPECT_EQ(bar.size, sf::Vector2f(300, 30));
    EXPECT_EQ(bar.getType(), NodeType::Sprite);
}

// A step of 1e30 pixels is far beyond int, and converting such a float to int is undefined in C++.
// Only a positive, finite width is asked for, not an exact one.
TEST_F(BarTest, HugeBarDoesNotOverflowTheStep) {
    SpriteNode* full = makeBar(1, 1e30f);
    bar.setFill(1.f);
    EXPECT_EQ(full->textureRect.width, 1);
    EXPECT_GT(full->size.x, 0.f);
    EXPECT_TRUE(std::isfinite(full->size.x));
}

TEST_F(BarTest, DrawnBarShowsTheFilledPartOverTheEmptyOne) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string empty =
        saveImage(dir, "empty.png", 100, 4, [](unsigned, unsigned) { return sf::Color::Blue; });
    const std::string filled =
        saveImage(dir, "full.png", 100, 4, [](unsigned, unsigned) { return sf::Color::Green; });
    bar.setTextureFile(empty);
    bar.setSize(300, 12);
    auto* full = new SpriteNode(&world);
    full->identifier = "full";
    full->setTextureFile(filled);
    bar.addChild(full);
    // The child was given no size; the fill sets it. 100 texture pixels over 300 make steps of 3,
    // so 50 steps cover 150 pixels: green at 148, blue from 151, and white past the bar's end at
    // 300.
    bar.setFill(0.505f);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(320, 20));
    target.clear(sf::Color::White);
    bar.draw(target, sf::RenderStates::Default, 0);
    const sf::Image shot = snapshot(target);
    EXPECT_EQ(shot.getPixel(1, 6), sf::Color::Green);
    EXPECT_EQ(shot.getPixel(148, 6), sf::Color::Green);
    EXPECT_EQ(shot.getPixel(151, 6), sf::Color::Blue);
    EXPECT_EQ(shot.getPixel(298, 6), sf::Color::Blue);
    EXPECT_EQ(shot.getPixel(305, 6), sf::Color::White);
}

} // namespace
