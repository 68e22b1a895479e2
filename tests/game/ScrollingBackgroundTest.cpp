/*
 * Checks how a background sprite moves when its world is updated in steps of a sixtieth of a
 * second. Its speed comes from the world's gravity times its pixels per meter, and a position
 * above 0 is first moved back by half the height. One test checks single steps from chosen
 * positions, the other follows ten seconds of scrolling.
 */
#include "game/ScrollingBackground.h"

#include "engine/core/World.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

using namespace zeph;
using namespace zeph::game;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);

TEST(ScrollingBackgroundTest, MovesWithGravityAndJumpsBackOnlyAboveZero) {
    const float dt = tick.asSeconds();
    struct Case {
        float y;
        float gravity;
        float pixelToMeter;
        float expected;
    };
    // Gravity 3 at 80 pixels per meter is 240 pixels per second, or 4 per tick. From y = 2 the
    // jump comes before the move: 2 - 576 + 4 = -570.
    const Case cases[] = {
        {2, 3, 80, 2 - 1152 * 0.5f + dt * 240}, // above 0: jumps back by half its height
        {0, 3, 80, 0 + dt * 240},               // exactly 0: no jump
        {-576, 3, 80, -576 + dt * 240},
        {-1, 6, 80, -1 + dt * 480}, // the speed power-up's gravity
        {0.001f, 6, 80, 0.001f - 576 + dt * 480},
        {-100, 3, 40, -100 + dt * 120},
        {-100, 0, 80, -100},
        {-100, -3, 80, -100 - dt * 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << ", gravity " << c.gravity);
        World world(nullptr);
        world.pixelToMeter = c.pixelToMeter;
        world.physics->SetGravity(b2Vec2(0, c.gravity));
        auto* background = new ScrollingBackground(&world);
        background->setSize(1024, 1152);
        background->setPosition(37, c.y);
        world.addChild(background);
        world.update(tick);
        EXPECT_EQ(background->getPosition(), sf::Vector2f(37, c.expected));
        EXPECT_EQ(background->getType(), NodeType::Sprite);
    }
}

TEST(ScrollingBackgroundTest, ScrollsWithoutEndFromMinusHalfItsHeight) {
    World world(nullptr);
    world.physics->SetGravity(b2Vec2(0, 3));
    auto* background = new ScrollingBackground(&world);
    background->setSize(1024, 1152);
    background->setPosition(0, -576);
    world.addChild(background);
    int jumps = 0;
    float previous = background->getPosition().y;
    for (int i = 0; i < 60 * 10; ++i) {
        world.update(tick);
        const float y = background->getPosition().y;
        if (y < previous) {
            ++jumps;
        }
        // A tick moves 4 pixels, so y can pass 0 by about 4 before the next update jumps it back,
        // and it lands no lower than about -576.
        EXPECT_GT(y, -577.f);
        EXPECT_LT(y, 5.f);
        previous = y;
    }
    // 576 pixels at 240 pixels per second: one jump every 2.4 s.
    EXPECT_EQ(jumps, 4);
}

} // namespace
