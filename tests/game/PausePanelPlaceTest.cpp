// The pause panel never hides the creature: it moves up or down, clear of it, when the creature
// is behind the place its file gives it.
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <gtest/gtest.h>

using namespace zeph;
using namespace zeph::game;

namespace {

TEST(PausePanelPlaceTest, ThePanelMovesClearOfTheCreature) {
    registerGameNodeTypes();
    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    FakeTickClock clock;
    GameApplication application(&clock);
    ASSERT_TRUE(application.loadPausePanel(Level::kPausePanelFile));
    application.root = loadLevel(&application, Level::kSceneFile);
    auto* level = dynamic_cast<Level*>(application.root.load());
    ASSERT_NE(level, nullptr);
    auto* player = dynamic_cast<Player*>(level->findChild("player"));
    ASSERT_NE(player, nullptr);

    struct Case {
        const char* name;
        sf::Vector2f creature; // centre, pixels
        float panelY;          // the panel's offset from where its file puts it
    };
    // The panel's picture spans y 178 to 398 where its file puts it.
    const Case cases[] = {
        {"beside the panel", {150, 300}, 0},
        {"below the panel", {512, 500}, 0},
        {"behind it, in its upper half", {512, 230}, 576 - 24 - 398},
        {"behind it, in its lower half", {512, 350}, 24 - 178},
    };
    for (const Case& c : cases) {
        player->setPosition(c.creature);
        application.setPaused(true);
        EXPECT_EQ(application.pauseScreen.panel->getPosition(), sf::Vector2f(0, c.panelY))
            << c.name;
        application.setPaused(false);
    }
    delete application.root.exchange(nullptr);
}

} // namespace
