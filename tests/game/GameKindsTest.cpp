// The running game's kinds, ghost and score tables, headless on the shipped level with a data
// folder of the test's own: a game over shows the game's rank, the next game enters it in its
// table, T starts the daily run with its mark and its own table, and the best run of a kind is
// raced unless the settings say no.
#include "HeadlessGame.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/nodes/TextNode.h"
#include "game/GameNodeTypes.h"
#include "game/ScoreTable.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <unistd.h>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;

std::string uiText(const Level& level, const char* panel, const char* identifier) {
    const Node* parent = panel != nullptr ? level.ui->findChild(panel) : level.ui;
    const Node* node =
        parent != nullptr ? const_cast<Node*>(parent)->findChild(identifier) : nullptr;
    const auto* text = dynamic_cast<const TextNode*>(node);
    return text != nullptr ? text->text.getString().toAnsiString() : "<none>";
}

class GameKindsTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        previous = std::cout.rdbuf(quiet.rdbuf());
        char pattern[] = "/tmp/zeph-kinds-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "zeph";
    }
    void TearDown() override {
        std::cout.rdbuf(previous);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The game as main starts it, with a data folder, fixed seeds and keys the test holds.
    void start(GameApplication& application) {
        application.input.liveSeeds = [this] { return seed++; };
        application.input.liveKeys = [this](sf::Keyboard::Key key) { return bool(held[key]); };
        application.today = UtcDate{2026, 12, 18};
        application.useDataFolder(folder.string());
        application.bestScore = BestScore(folder.string());
        application.playKind(std::nullopt);
        application.root = application.loadNextGame();
        application.keepReplays(folder.string());
    }
    Level* shown(GameApplication& application) {
        return dynamic_cast<Level*>(application.root.load());
    }
    // Runs ticks until the game at the root is over (and one tick more); that level, and the
    // level's tick in which the game ended in gameOverTick.
    Level* playToGameOver(GameApplication& application) {
        for (int tick = 0; tick < 20000; ++tick) {
            application.runTick();
            Level* level = shown(application);
            if (level != nullptr && level->gameOver) {
                gameOverTick = level->ticks;
                application.runTick();
                return level;
            }
        }
        return nullptr;
    }
    // Runs ticks until a level other than `old` is the root, and a few more.
    Level* playToNextGame(GameApplication& application, const Level* old) {
        for (int tick = 0; tick < 600; ++tick) {
            application.runTick();
            Level* level = shown(application);
            if (level != nullptr && level != old) {
                for (int more = 0; more < 3; ++more) {
                    application.runTick();
                }
                return level;
            }
        }
        return nullptr;
    }

    WorkingDirectory sourceRoot{ZEPH_SOURCE_DIR};
    std::ostringstream quiet;
    std::streambuf* previous = nullptr;
    fs::path root;
    fs::path folder;
    std::uint64_t seed = 1;
    std::uint64_t gameOverTick = 0;
    std::vector<bool> held = std::vector<bool>(sf::Keyboard::KeyCount, false);
};

TEST_F(GameKindsTest, AGameOverShowsTheRankAndTKeyStartsTheDailyRunWithItsOwnTable) {
    GameApplication application(nullptr, Application::Display::Headless);
    start(application);
    Level* first = playToGameOver(application);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(uiText(*first, "over", "rank"), "#1 in the score table    T: today's daily run");
    EXPECT_EQ(uiText(*first, nullptr, "daily"), "");
    const std::uint32_t firstScore = first->score;
    const std::uint64_t firstTicks = gameOverTick;

    sf::Event press;
    press.type = sf::Event::KeyPressed;
    press.key = {GameApplication::kDailyKey, false, false, false, false};
    application.queueEvent(press);
    Level* daily = playToNextGame(application, first);
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(application.kind(), "daily-2026-12-18");
    EXPECT_EQ(uiText(*daily, nullptr, "daily"), "Daily 2026-12-18");

    // The first game is in the normal game's table, with its replay.
    const Json::Value normal = parseJson(readAll(folder / "scores" / "normal.json"));
    ASSERT_EQ(normal["games"].size(), 1u);
    EXPECT_EQ(normal["games"][0]["score"].asUInt(), firstScore);
    EXPECT_EQ(normal["games"][0]["ticks"].asUInt64(), firstTicks);
    ReplayPlayer replay;
    EXPECT_TRUE(replay.load((folder / "scores" / normal["games"][0]["replay"].asString()).string()))
        << replay.error();

    Level* dailyOver = playToGameOver(application);
    ASSERT_EQ(dailyOver, daily);
    EXPECT_EQ(uiText(*daily, "over", "rank"), "#1 in today's table    T: normal game");
    // The restart deletes the daily game's level.
    const std::uint32_t dailyScore = daily->score;
    held[sf::Keyboard::Up] = held[sf::Keyboard::Down] = true;
    Level* again = playToNextGame(application, daily);
    ASSERT_NE(again, nullptr);
    held[sf::Keyboard::Up] = held[sf::Keyboard::Down] = false;
    // A restart stays in the daily run.
    EXPECT_EQ(uiText(*again, nullptr, "daily"), "Daily 2026-12-18");
    const Json::Value dailyTable = parseJson(readAll(folder / "scores" / "daily-2026-12-18.json"));
    ASSERT_EQ(dailyTable["games"].size(), 1u);
    EXPECT_EQ(dailyTable["games"][0]["score"].asUInt(), dailyScore);
    EXPECT_EQ(parseJson(readAll(folder / "scores" / "normal.json"))["games"].size(), 1u);
    application.finishGameRecording();
    delete application.root.exchange(nullptr);
}

TEST_F(GameKindsTest, TheBestRunOfTheKindIsRacedUnlessTheSettingsSayNo) {
    std::uint64_t bestSeed = 99;
    const HeadlessGame best = playHeadless(600, 5, [&bestSeed](GameApplication& application) {
        application.input.liveSeeds = [&bestSeed] { return bestSeed++; };
    });
    fs::create_directories(folder);
    std::ofstream(folder / kBestReplayFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(best.recording.data()),
               static_cast<std::streamsize>(best.recording.size()));
    for (bool ghostOn : {true, false}) {
        SCOPED_TRACE(ghostOn ? "ghost on" : "ghost off");
        GameApplication application(nullptr, Application::Display::Headless);
        application.settings.ghost = ghostOn;
        start(application);
        Level* level = shown(application);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->ghost() != nullptr, ghostOn);
        if (ghostOn) {
            for (int tick = 0; tick < 120; ++tick) {
                application.runTick();
            }
            EXPECT_EQ(level->ghost()->frame().x, best.track[119].x);
            EXPECT_EQ(level->ghost()->frame().y, best.track[119].y);
        }
        application.finishGameRecording();
        delete application.root.exchange(nullptr);
    }
}

} // namespace
