// The ghost: its track taken from a replay is where the replayed creature was on every tick;
// it follows its level's ticks, stays out of the game's state, and is drawn translucent.
#include "game/Ghost.h"
#include "HeadlessGame.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "engine/core/replay/StateHash.h"
#include "game/GameNodeTypes.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace zeph;
using namespace zeph::game;

namespace {

// Each test checks one side of the ghost: the track read back from a recording, the refusal of a
// foreign recording, the per-tick following beside a twin game, and the drawn pixels. The fixture
// gives them registered node types, the source folder as working directory and a silenced
// std::cout. Tracks and ticks are off by one throughout: frame 0 holds the state after tick 1.
class GhostTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        previous = std::cout.rdbuf(quiet.rdbuf());
    }
    // The old buffer has to go back before `quiet` is destroyed with the fixture, or std::cout
    // would keep writing through a dead pointer.
    void TearDown() override { std::cout.rdbuf(previous); }

    // Level::kSceneFile is a relative path, so levels load only when the process stands in the
    // source folder.
    WorkingDirectory root{ZEPH_SOURCE_DIR};
    std::ostringstream quiet;
    std::streambuf* previous = nullptr;
};

TEST_F(GhostTest, TheTrackOfAReplayIsWhereTheCreatureWasOnEveryTick) {
    std::uint64_t seed = 17;
    const HeadlessGame played = playHeadless(1200, 3, [&seed](GameApplication& application) {
        application.input.liveSeeds = [&seed] { return seed++; };
    });
    // playHeadless adds a frame only while the first level is the scene, so a full 1200 also shows
    // that no restart cut the track short.
    ASSERT_EQ(played.track.size(), 1200u);
    ReplayPlayer replay;
    ASSERT_TRUE(replay.loadBytes(played.recording, "played")) << replay.error();
    std::string problem;
    const GhostTrack track = ghostTrackOf(replay, problem);
    EXPECT_EQ(problem, "");
    // Fatal on a mismatch, because the loop below uses one index for both tracks.
    ASSERT_EQ(track.size(), played.track.size());
    int moved = 0;
    for (std::size_t i = 0; i < track.size(); ++i) {
        // Compared exactly, without a tolerance: the replay has to repeat the simulation to the
        // last bit.
        EXPECT_EQ(track[i].x, played.track[i].x) << "tick " << i + 1;
        EXPECT_EQ(track[i].y, played.track[i].y) << "tick " << i + 1;
        EXPECT_EQ(track[i].flipped, played.track[i].flipped) << "tick " << i + 1;
        EXPECT_EQ(track[i].shown, played.track[i].shown) << "tick " << i + 1;
        // Counts the ticks on which x changed; `i > 0` is tested first so that frame 0 never reads
        // a frame before it.
        moved += i > 0 && track[i].x != track[i - 1].x ? 1 : 0;
    }
    // The scripted player steered: the track is a way, not a point.
    EXPECT_GT(moved, 100);
}

TEST_F(GhostTest, AReplayOfAnotherVersionGivesNoTrackAndSaysWhy) {
    GameApplication application(nullptr, Application::Display::Headless);
    ReplayHeader header = gameReplayHeader(application, Level::kSceneFile);
    header.programVersion = "0.0.0-other";
    ReplayRecorder recorder(header);
    recorder.endTick(std::nullopt);
    recorder.finish(0);
    ReplayPlayer replay;
    // Loading accepts the foreign version; the refusal comes from ghostTrackOf, which returns an
    // empty track and fills in `problem`.
    ASSERT_TRUE(replay.loadBytes(recorder.bytes(), "other")) << replay.error();
    std::string problem;
    EXPECT_TRUE(ghostTrackOf(replay, problem).empty());
    EXPECT_EQ(problem, std::string("The replay was recorded by Zeph 0.0.0-other; this is Zeph ") +
                           kProgramVersion + ", which cannot play it");
}

TEST_F(GhostTest, FollowsItsLevelsTicksOutsideTheGamesState) {
    GameApplication application(nullptr, Application::Display::Headless);
    Level* level = application.loadNextGame();
    ASSERT_NE(level, nullptr);
    application.root = level;
    auto track = std::make_shared<GhostTrack>();
    for (int i = 0; i < 30; ++i) {
        // Frames run from (100, 200) to (129, 171), flipped on odd indices and shown only for the
        // first 20.
        track->push_back({100.f + i, 200.f - i, i % 2 == 1, i < 20});
    }
    const std::size_t childrenBefore = level->children.size();
    const std::uint64_t hashBefore = gameStateHash(*level);
    const int bodiesBefore = level->physics->GetBodyCount();
    level->setGhost(std::make_unique<Ghost>(level, track));
    EXPECT_EQ(level->children.size(), childrenBefore);
    EXPECT_EQ(level->physics->GetBodyCount(), bodiesBefore);
    EXPECT_EQ(gameStateHash(*level), hashBefore);

    // Tick for tick with a twin level that races nothing: the same state on every tick.
    GameApplication twinApplication(nullptr, Application::Display::Headless);
    // One counter for each application, so both draw 3, 4, 5 and so on; a shared one would split
    // the sequence between them.
    std::uint64_t seedA = 3;
    std::uint64_t seedB = 3;
    application.input.liveSeeds = [&seedA] { return seedA++; };
    twinApplication.input.liveSeeds = [&seedB] { return seedB++; };
    twinApplication.root = twinApplication.loadNextGame();
    // Ten ticks more than the track has frames, to cover the ghost after its run.
    for (int tick = 1; tick <= 40; ++tick) {
        application.runTick();
        twinApplication.runTick();
        ASSERT_EQ(application.stateHash(), twinApplication.stateHash()) << "tick " << tick;
        const Ghost* ghost = level->ghost();
        ASSERT_NE(ghost, nullptr);
        if (tick <= 30) {
            EXPECT_EQ(ghost->frame().x, (*track)[tick - 1].x);
            EXPECT_EQ(ghost->frame().y, (*track)[tick - 1].y);
            EXPECT_EQ(ghost->frame().flipped, (*track)[tick - 1].flipped);
        }
        // Gone where its creature was gone, and past the end of its run.
        EXPECT_EQ(ghost->shown(), tick <= 20) << "tick " << tick;
    }
    for (GameApplication* app : {&application, &twinApplication}) {
        // The level is deleted while its application still exists.
        delete app->root.exchange(nullptr);
    }
}

TEST_F(GhostTest, IsDrawnTranslucentWhereItsCreatureWas) {
    // A level without a window or light, drawn into a render texture over white and over
    // black: where the ghost is, the background shows through it.
    GameApplication application(nullptr, Application::Display::Headless);
    std::unique_ptr<Level> level(loadLevel(&application, fixturePath("game/ghost/level.json")));
    ASSERT_NE(level, nullptr);
    auto track = std::make_shared<GhostTrack>(GhostTrack{{200.f, 150.f, false, true}});
    // Set by hand instead of running a tick, so the ghost stands on the track's only frame.
    level->ticks = 1;
    level->setGhost(std::make_unique<Ghost>(level.get(), track));
    sf::RenderTexture texture;
    ASSERT_TRUE(texture.create(400, 300));
    const auto drawOver = [&](sf::Color background) {
        texture.clear(background);
        level->draw(texture, sf::RenderStates::Default, 0.f);
        texture.display();
        // Copied out because the next call draws over the same texture.
        return texture.getTexture().copyToImage();
    };
    const sf::Image overWhite = drawOver(sf::Color::White);
    const sf::Image overBlack = drawOver(sf::Color::Black);
    int covered = 0;
    int seeThrough = 0;
    // A 64 by 64 pixel square centred on the ghost's place, (200, 150).
    for (unsigned y = 118; y < 182; ++y) {
        for (unsigned x = 168; x < 232; ++x) {
            if (overWhite.getPixel(x, y) != sf::Color::White) {
                ++covered;
                // An opaque pixel would look the same over both backgrounds, so a difference means
                // the background shows through.
                seeThrough += overBlack.getPixel(x, y) != overWhite.getPixel(x, y) ? 1 : 0;
            }
        }
    }
    // Without this minimum, a ghost that was not drawn would pass the next check with 0 equal to
    // 0.
    EXPECT_GT(covered, 500);
    EXPECT_EQ(seeThrough, covered);
    // Away from it the picture is the background alone.
    EXPECT_EQ(overWhite.getPixel(20, 280), sf::Color::White);
    EXPECT_EQ(overWhite.getPixel(200, 40), sf::Color::White);
}

} // namespace
