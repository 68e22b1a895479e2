// The arrow at the picture's edge that finds the creature, and the shipped level's walls that
// keep it in the picture in the first place.
#include "game/EdgeMarker.h"
#include "engine/core/Application.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>

using namespace zeph;
using namespace zeph::game;

namespace {

class EdgeMarkerTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        level.reset(loadLevel(nullptr, Level::kSceneFile));
        ASSERT_NE(level, nullptr);
        marker = dynamic_cast<EdgeMarker*>(level->ui->findChild("edgeMarker"));
        player = dynamic_cast<Player*>(level->findChild("player"));
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->body, nullptr);
    }

    // Puts the creature's centre at `where` (pixels), still, and runs a tick.
    void putCreature(sf::Vector2f where) {
        player->setPosition(where);
        player->body->SetLinearVelocity(b2Vec2(0, 0));
        level->update(Application::step);
    }

    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    std::unique_ptr<Level> level;
    EdgeMarker* marker = nullptr;
    Player* player = nullptr;
};

// The creature is 64 pixels square around its centre; the arrow's tip is 6 pixels inside the
// edge it points across, and it points at the creature.
TEST_F(EdgeMarkerTest, PointsAtTheCreatureWheneverAnyOfItIsOutsideThePicture) {
    struct Case {
        const char* name;
        sf::Vector2f centre;
        bool shown;
        float angle;      // degrees
        sf::Vector2f tip; // approximately
    };
    const Case cases[] = {
        {"in the middle", {512, 300}, false, 0, {}},
        {"just inside the right edge", {990, 300}, false, 0, {}},
        {"a little over the right edge", {1000, 300}, true, 0, {1017, 300}},
        {"far below", {500, 900}, true, 90, {500, 569}},
        {"above, to the left", {-200, -200}, true, -135, {13.2f, 13.2f}},
    };
    for (const Case& c : cases) {
        // The walls would stop a creature moved outside by a tick of physics: the body is put
        // there, and the marker reads it before the physics of the next tick.
        player->setPosition(c.centre);
        player->body->SetLinearVelocity(b2Vec2(0, 0));
        marker->update(Application::step);
        EXPECT_EQ(marker->shown(), c.shown) << c.name;
        if (!c.shown || !marker->shown()) {
            continue;
        }
        EXPECT_NEAR(marker->angle(), c.angle, 0.5f) << c.name;
        EXPECT_NEAR(marker->tip().x, c.tip.x, 1.f) << c.name;
        EXPECT_NEAR(marker->tip().y, c.tip.y, 1.f) << c.name;
    }
}

TEST_F(EdgeMarkerTest, IsDrawnOnlyWhileShown) {
    sf::RenderTexture picture;
    ASSERT_TRUE(picture.create(1024, 576));
    const auto yellowPixels = [&] {
        picture.clear(sf::Color::Black);
        marker->draw(picture, sf::RenderStates::Default, 0.f);
        picture.display();
        const sf::Image image = picture.getTexture().copyToImage();
        int count = 0;
        for (unsigned y = 520; y < 576; ++y) {
            for (unsigned x = 470; x < 530; ++x) {
                const sf::Color c = image.getPixel(x, y);
                count += c.r > 200 && c.g > 200 && c.b < 150 ? 1 : 0;
            }
        }
        return count;
    };
    player->setPosition({500, 900});
    marker->update(Application::step);
    EXPECT_GT(yellowPixels(), 100);
    player->setPosition({500, 300});
    marker->update(Application::step);
    EXPECT_EQ(yellowPixels(), 0);
}

// Left alone, the creature sinks onto the ground and stays wholly in the picture; flown hard
// into every wall and up under the panels, it never leaves it, and never goes behind the
// panels.
TEST_F(EdgeMarkerTest, TheShippedLevelKeepsTheCreatureInThePicture) {
    const sf::FloatRect picture(0, 0, 1024, 576);
    // The score panel with the best score under it, and the energy panel.
    const sf::FloatRect panels[] = {{12, 10, 300, 66}, {34, 78, 130, 22}, {712, 10, 300, 66}};
    const b2Vec2 pushes[] = {{0, 0}, {0, 40}, {40, 0}, {-40, 0}, {0, -40}, {-40, -40}, {40, -40}};
    for (const b2Vec2& push : pushes) {
        putCreature({512, 300});
        for (int tick = 0; tick < 240; ++tick) {
            player->body->SetLinearVelocity(push);
            level->update(Application::step);
            const sf::Vector2f centre(player->body->GetPosition().x * level->pixelToMeter,
                                      player->body->GetPosition().y * level->pixelToMeter);
            const sf::FloatRect creature(centre.x - 32, centre.y - 32, 64, 64);
            ASSERT_TRUE(picture.contains(creature.left, creature.top) &&
                        picture.contains(creature.left + 63, creature.top + 63))
                << "pushed (" << push.x << ", " << push.y << ") to " << centre.x << ", "
                << centre.y;
            for (const sf::FloatRect& panel : panels) {
                ASSERT_FALSE(creature.intersects(panel))
                    << "behind a panel at " << centre.x << ", " << centre.y;
            }
            ASSERT_FALSE(marker->shown());
        }
    }
}

} // namespace
