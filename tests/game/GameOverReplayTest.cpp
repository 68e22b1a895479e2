// The shipped game in a real window on the virtual display, from its game over on: the last
// game is on disk right after it (and the best one with a new best score), watching it shows
// the replay mark over the picture, and no game ever shows that mark.
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/nodes/TextNode.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "game/Player.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;

// The mark's panel lies across the top middle of the picture, where a game shows only sky.
const sf::IntRect kMarkArea(362, 18, 300, 28);

class GameOverReplayTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        std::string pattern = (fs::temp_directory_path() / "zeph-gameover-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        application.input.liveSeeds = [this] { return seed++; };
        application.input.liveKeys = [](sf::Keyboard::Key) { return false; };
        application.bestScore = BestScore(folder.string());
        ASSERT_TRUE(application.loadReplayMark(GameApplication::kReplayMarkFile));
        application.root = loadLevel(&application, Level::kSceneFile);
        ASSERT_NE(application.root.load(), nullptr);
        ASSERT_TRUE(application.window.setActive(true));
        application.keepReplays(folder.string());
    }
    void TearDown() override {
        application.stopReplay();
        Node* scene = application.root.exchange(nullptr);
        if (scene != &application.transition) {
            delete scene;
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    Level* level() const { return dynamic_cast<Level*>(application.root.load()); }

    // Runs ticks until the level's game is over; the number of ticks run.
    int playToGameOver() {
        auto* player = dynamic_cast<Player*>(level()->findChild("player"));
        EXPECT_NE(player, nullptr);
        // A game of a few ticks: the energy is almost gone.
        player->energy = 3.f;
        int ticks = 0;
        while (!level()->gameOver && ticks < 100) {
            application.runTick();
            ++ticks;
        }
        EXPECT_TRUE(level()->gameOver);
        return ticks;
    }

    // Draws a frame and counts the dark pixels of the mark's area in it.
    int darkPixelsWhereTheMarkIs() {
        application.renderFrame(frameClock);
        sf::Texture shot;
        shot.create(application.window.getSize().x, application.window.getSize().y);
        shot.update(application.window);
        const sf::Image image = shot.copyToImage();
        int dark = 0;
        for (int y = kMarkArea.top; y < kMarkArea.top + kMarkArea.height; ++y) {
            for (int x = kMarkArea.left; x < kMarkArea.left + kMarkArea.width; ++x) {
                const sf::Color c = image.getPixel(x, y);
                dark += c.r + c.g + c.b < 300 ? 1 : 0;
            }
        }
        return dark;
    }

    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    fs::path folder;
    std::uint64_t seed = 1;
    FakeTickClock clock;
    GameApplication application{&clock};
    sf::Clock frameClock;
};

TEST_F(GameOverReplayTest, TheLastGameIsOnDiskRightAfterTheGameOverTick) {
    const fs::path last = folder / kLastReplayFile;
    const fs::path best = folder / kBestReplayFile;
    level()->addScore(30);
    playToGameOver();
    EXPECT_FALSE(fs::exists(last)) << "the game over tick itself is still being recorded";
    application.runTick();
    ASSERT_TRUE(fs::exists(last)) << "not written at the tick after the game over";
    EXPECT_TRUE(fs::exists(best)) << "30 points are a new best in a fresh folder";

    // The file is the whole game, ending in the game over: it loads and plays its ticks.
    ReplayPlayer replay;
    ASSERT_TRUE(replay.load(last.string())) << replay.error();
    EXPECT_GT(replay.recordedTicks(), 0u);
    EXPECT_EQ(replayProblem(replay.header()), "");

    // The game goes on under the panel; nothing is written again until the next game ends.
    const auto written = fs::last_write_time(last);
    for (int tick = 0; tick < 30; ++tick) {
        application.runTick();
    }
    EXPECT_EQ(fs::last_write_time(last), written);
}

TEST_F(GameOverReplayTest, AGameThatIsNoNewBestKeepsOnlyTheLastReplay) {
    application.bestScore.record(1000);
    playToGameOver();
    application.runTick();
    EXPECT_TRUE(fs::exists(folder / kLastReplayFile));
    EXPECT_FALSE(fs::exists(folder / kBestReplayFile));
}

TEST_F(GameOverReplayTest, TheReplayMarkIsDrawnInAReplayAndNeverInAGame) {
    EXPECT_LT(darkPixelsWhereTheMarkIs(), 100) << "a game in progress";
    playToGameOver();
    application.runTick();
    EXPECT_FALSE(application.replayMarkShown());
    EXPECT_LT(darkPixelsWhereTheMarkIs(), 100) << "a game over";

    ASSERT_TRUE(application.watchLastGame());
    for (int tick = 0; tick < 10 && application.replay() == nullptr; ++tick) {
        application.runTick();
        application.renderFrame(frameClock);
    }
    ASSERT_NE(application.replay(), nullptr);
    application.runTick();
    EXPECT_TRUE(application.replayMarkShown());
    EXPECT_GT(darkPixelsWhereTheMarkIs(), kMarkArea.width * kMarkArea.height / 2);
    auto* progress = dynamic_cast<TextNode*>(
        application.replayMarkNode()->children.front()->findChild("progress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->text.getString().toAnsiString(),
              GameApplication::replayMarkText(application.replay()->tick(),
                                              application.replay()->recordedTicks()));

    // Once it no longer plays, the mark goes with it.
    application.stopReplay();
    application.runTick();
    EXPECT_FALSE(application.replayMarkShown());
    EXPECT_LT(darkPixelsWhereTheMarkIs(), 100) << "after the replay";
}

TEST(ReplayMarkText, SaysWhatItIsHowFarItHasRunAndHowToLeave) {
    struct Case {
        std::uint64_t played, total;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Replay   0:00 / 0:00   Esc to leave"},
        {42 * 60 + 59, 90 * 60, "Replay   0:42 / 1:30   Esc to leave"},
        {90 * 60, 90 * 60, "Replay   1:30 / 1:30   Esc to leave"},
        {3600 * 60, 3601 * 60, "Replay   60:00 / 60:01   Esc to leave"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameApplication::replayMarkText(c.played, c.total), c.text);
    }
}

} // namespace
