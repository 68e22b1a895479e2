// Leaving a watched replay with Escape, whenever the press arrives: while the scene switches
// to the replay, on its first ticks, in the middle, on the tick it ends, after it, and held
// down so that it repeats across the switch to the next game. The press that leaves is used
// once: the next game starts running, unpaused, and stays so.
#include "engine/core/replay/ReplayPlayer.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "support/WorkingDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <unistd.h>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;

sf::Event keyEvent(sf::Event::EventType type, sf::Keyboard::Key key) {
    sf::Event event;
    event.type = type;
    event.key = {key, false, false, false, false};
    return event;
}

// The moments of a watched replay that a press is timed from, in ticks since the watch was
// asked for.
enum class Anchor { Watch, Start, End };

struct EscapeCase {
    const char* name;
    Anchor anchor;
    int offset;
    // Further presses on the ticks after the first, as a held key repeats, before the release.
    int repeats;
};

// Ticks of the game recorded before it is watched.
constexpr int kGameTicks = 90;
// Ticks the next game is watched for once the replay has been left.
constexpr int kWatchedTicks = 60;
// More than a replay of kGameTicks with its switches takes.
constexpr int kTickLimit = 400;

class LeaveReplayTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        std::string pattern = (fs::temp_directory_path() / "zeph-leave-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::cout.rdbuf(quiet.rdbuf());
    }
    void TearDown() override {
        std::cout.rdbuf(shown);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A game played for kGameTicks, then watched: the application between ticks, right after
    // the watch was asked for.
    std::unique_ptr<GameApplication> watchedGame() {
        auto application =
            std::make_unique<GameApplication>(nullptr, Application::Display::Headless);
        application->input.liveSeeds = [this] { return seed++; };
        application->input.liveKeys = [](sf::Keyboard::Key key) { return key == sf::Keyboard::D; };
        application->root = loadLevel(application.get(), Level::kSceneFile);
        application->keepReplays(folder.string());
        for (int tick = 0; tick < kGameTicks; ++tick) {
            application->runTick();
        }
        EXPECT_TRUE(application->watchLastGame());
        return application;
    }

    static void dropScene(Application& application) {
        Node* scene = application.root.exchange(nullptr);
        if (scene != &application.transition) {
            delete scene;
        }
    }

    WorkingDirectory data{ZEPH_SOURCE_DIR};
    fs::path folder;
    std::uint64_t seed = 1;
    std::ostringstream quiet;
    std::streambuf* shown = std::cout.rdbuf();
};

// When the replay starts and ends, in ticks since the watch, with no key pressed.
struct Moments {
    int start = -1;
    int end = -1;
};

TEST_F(LeaveReplayTest, EscapeLeavesAtAnyTickAndTheNextGameRunsUnpaused) {
    Moments moments;
    {
        std::unique_ptr<GameApplication> probe = watchedGame();
        for (int tick = 0; tick < kTickLimit && moments.end < 0; ++tick) {
            probe->runTick();
            if (moments.start < 0 && probe->input.playing() != nullptr) {
                moments.start = tick;
            }
            if (moments.end < 0 && probe->input.replayOver()) {
                moments.end = tick;
            }
            EXPECT_FALSE(probe->isPaused()) << "tick " << tick;
        }
        probe->stopReplay();
        dropScene(*probe);
    }
    ASSERT_GE(moments.start, 0);
    ASSERT_GT(moments.end, moments.start + kGameTicks / 2);

    const EscapeCase cases[] = {
        {"as the watch is asked for", Anchor::Watch, 0, 0},
        {"during the switch to the replay", Anchor::Watch, 1, 0},
        {"on the replay's first tick", Anchor::Start, 0, 0},
        {"on its second tick", Anchor::Start, 1, 0},
        {"in the middle", Anchor::Start, kGameTicks / 2, 0},
        {"on the tick before it ends", Anchor::End, -1, 0},
        {"on the tick it ends", Anchor::End, 0, 0},
        {"on the tick after it ends", Anchor::End, 1, 0},
        {"long after it ended", Anchor::End, 30, 0},
        {"held in the middle, repeating across the switch", Anchor::Start, 10, 8},
        {"held from the tick it ends, repeating across the switch", Anchor::End, 0, 8},
        {"held from the switch to the replay into it", Anchor::Watch, 0, 6},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GameApplication> game = watchedGame();
        const int anchor = c.anchor == Anchor::Watch   ? 0
                           : c.anchor == Anchor::Start ? moments.start
                                                       : moments.end;
        const int pressAt = anchor + c.offset;
        // The press, its repeats and its release, as they arrive at `tick`.
        const auto escapeAt = [&](int tick) {
            if (tick >= pressAt && tick <= pressAt + c.repeats) {
                game->queueEvent(keyEvent(sf::Event::KeyPressed, sf::Keyboard::Escape));
            }
            if (tick == pressAt + c.repeats) {
                game->queueEvent(keyEvent(sf::Event::KeyReleased, sf::Keyboard::Escape));
            }
        };
        int leftAt = -1;
        for (int tick = 0; tick < kTickLimit && leftAt < 0; ++tick) {
            escapeAt(tick);
            // A press that came before the replay started did not leave it: one more, once
            // it has ended.
            if (tick == moments.end + 40 && game->replay() != nullptr) {
                game->queueEvent(keyEvent(sf::Event::KeyPressed, sf::Keyboard::Escape));
                game->queueEvent(keyEvent(sf::Event::KeyReleased, sf::Keyboard::Escape));
            }
            const bool watching = game->replay() != nullptr;
            game->runTick();
            if (watching && game->replay() == nullptr) {
                leftAt = tick;
            }
        }
        ASSERT_GE(leftAt, 0) << "the replay was never left";

        // The rest of a held key's repeats arrive while the next game is switched in.
        const std::uint64_t hashBefore = game->stateHash();
        Node* firstRoot = nullptr;
        for (int tick = leftAt + 1; tick <= leftAt + kWatchedTicks; ++tick) {
            escapeAt(tick);
            game->runTick();
            EXPECT_FALSE(game->isPaused()) << "tick " << tick;
            if (firstRoot == nullptr && dynamic_cast<Level*>(game->root.load()) != nullptr) {
                firstRoot = game->root;
            }
        }
        EXPECT_NE(firstRoot, nullptr) << "no new game became the scene";
        EXPECT_EQ(game->root.load(), firstRoot);
        EXPECT_EQ(game->replay(), nullptr);
        EXPECT_NE(game->stateHash(), hashBefore) << "the next game did not run";

        // The key works again once released: a new press pauses the game.
        game->queueEvent(keyEvent(sf::Event::KeyReleased, sf::Keyboard::Escape));
        game->queueEvent(keyEvent(sf::Event::KeyPressed, sf::Keyboard::Escape));
        game->runTick();
        EXPECT_TRUE(game->isPaused());
        dropScene(*game);
    }
}

} // namespace
