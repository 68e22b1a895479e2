// The shipped game run with no display at all: a Level without an application, and a headless
// GameApplication running live (no replay, no scripted keys). Neither may reach for the
// keyboard, which lives on a display: without an application or without a window no key is
// held. Each run is a child process started afresh with DISPLAY removed from its environment,
// so that no connection this test program opened earlier can stand in for the missing display;
// a key read through the graphics library would end the child with "Failed to open X11
// display".
#include "engine/core/Application.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "nodes/NodeTestFiles.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Window/Event.hpp>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

constexpr int kTicks = 240;

// The level's player: a direct child of the Level of type Player.
Player* playerOf(Level& level) {
    for (Node* child : level.children) {
        if (auto* player = dynamic_cast<Player*>(child)) {
            return player;
        }
    }
    return nullptr;
}

// Every key the player steers and dashes with, and the restart keys.
std::vector<sf::Keyboard::Key> gameKeys(const Player& player) {
    const KeyBindings& keys = player.keys;
    return {keys.flyUp,    keys.flyDown,  keys.flyLeft,   keys.flyRight,    keys.dashUp,
            keys.dashDown, keys.dashLeft, keys.dashRight, sf::Keyboard::Up, sf::Keyboard::Down};
}

// The game went on for the ticks: energy drained (or an animal was eaten).
bool ticked(const Player& player) {
    return player.energy < player.maxEnergy || player.eatenCount > 0;
}

// Runs `test` in a fresh copy of this program without DISPLAY and with the user's folders in
// a directory of its own; expects it to pass and to print nothing on standard error.
void expectPassesWithoutDisplay(const std::string& test) {
    TempDir home;
    const std::string errors = home.file("stderr.txt");
    EXPECT_EQ(runTestInChild("NoDisplay.DISABLED_" + test,
                             {"DISPLAY", "HOME=" + home.path.string(),
                              "XDG_DATA_HOME=" + home.file("data"),
                              "XDG_CONFIG_HOME=" + home.file("config")},
                             errors),
              0);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
}

TEST(NoDisplay, ALevelWithoutAnApplicationLoadsAndTicks) {
    expectPassesWithoutDisplay("LevelWithoutApplication");
}

TEST(NoDisplay, AHeadlessGameApplicationRunsLiveWithNoKeyHeld) {
    expectPassesWithoutDisplay("HeadlessGameApplication");
}

// --- Run only in the child (see expectPassesWithoutDisplay)

TEST(NoDisplay, DISABLED_LevelWithoutApplication) {
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    registerGameNodeTypes();
    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    std::unique_ptr<Level> level(loadLevel(nullptr, Level::kSceneFile));
    ASSERT_NE(level, nullptr);
    Player* player = playerOf(*level);
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < kTicks; ++i) {
        level->update(Application::step);
    }
    // What a key press would start: the dash reads the arrow keys.
    player->onKeyPressed();
    EXPECT_TRUE(ticked(*player));
    for (sf::Keyboard::Key key : gameKeys(*player)) {
        EXPECT_FALSE(player->keyHeld(key)) << key;
        EXPECT_FALSE(level->keyHeld(key)) << key;
    }
}

TEST(NoDisplay, DISABLED_HeadlessGameApplication) {
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    registerGameNodeTypes();
    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    FakeTickClock clock;
    GameApplication application(&clock, Application::Display::Headless);
    Level* level = loadLevel(&application, Level::kSceneFile);
    ASSERT_NE(level, nullptr);
    application.setScene(level);
    Player* player = playerOf(*level);
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < kTicks; ++i) {
        if (i % 30 == 0) {
            // A key press reaches the player's dash, which reads the arrow keys.
            sf::Event press{};
            press.type = sf::Event::KeyPressed;
            press.key.code = sf::Keyboard::Space;
            application.queueEvent(press);
        }
        application.runTick();
    }
    EXPECT_TRUE(ticked(*player));
    for (sf::Keyboard::Key key : gameKeys(*player)) {
        EXPECT_FALSE(application.logicKeyHeld(key)) << key;
        EXPECT_FALSE(player->keyHeld(key)) << key;
    }
    delete application.root.load();
}

} // namespace
