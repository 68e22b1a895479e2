// Games recorded and replayed in one process, headless, on the shipped level: the replay must
// reach the same state hash on every tick, for many seeds, through dashes, power-ups, pauses,
// game over and the restart.
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "support/WorkingDirectory.h"
#include "tools/balance/ScriptedGame.h"

#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

constexpr int kTicks = 2400;

// One recorded game: the recording and the state hash after every tick.
struct Played {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> hashes;
    std::uint32_t score = 0;
    int restarts = 0;
    int dashes = 0;
};

// Plays the shipped level headless for kTicks ticks with keys scripted from `seed`, with a
// pause between ticks 300 and 340, recording every tick's state hash.
Played playScripted(std::uint64_t seed) {
    Played played;
    ScriptedGame game(seed);
    game.pauseTicks = {300, 340};
    GameApplication& application = game.application;
    ReplayHeader header = gameReplayHeader(application, Level::kSceneFile);
    header.hashInterval = 1;
    ReplayRecorder recorder(header);
    application.addRecorder(&recorder);

    Node* lastRoot = application.root;
    while (game.ticks < kTicks) {
        game.playTick();
        played.hashes.push_back(application.stateHash());
        if (application.root != lastRoot && dynamic_cast<Level*>(application.root.load())) {
            ++played.restarts;
            lastRoot = application.root;
        }
    }
    if (const auto* level = dynamic_cast<const Level*>(application.root.load())) {
        played.score = level->score;
    }
    application.finishRecorder(recorder);
    application.removeRecorder(&recorder);
    played.bytes = recorder.bytes();
    played.dashes = game.dashes;
    return played;
}

// Replays `bytes` headless and returns the state hash after every tick.
std::vector<std::uint64_t> replayHashes(const std::vector<std::uint8_t>& bytes,
                                        std::string& error) {
    ReplayPlayer replay;
    replay.verify = true;
    std::vector<std::uint64_t> hashes;
    if (!replay.loadBytes(bytes, "recorded")) {
        error = replay.error();
        return hashes;
    }
    replayGame(replay, [&hashes](GameApplication& application) {
        hashes.push_back(application.stateHash());
    });
    error = replay.error();
    return hashes;
}

class ReplayRoundTripTest : public testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override { registerGameNodeTypes(); }
    WorkingDirectory root{ZEPH_SOURCE_DIR};
};

TEST_P(ReplayRoundTripTest, TheReplayHasTheRecordedStateOnEveryTick) {
    // The game's "POWERUP! YAAY" lines stay out of the test's output.
    std::ostringstream quiet;
    std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
    const Played played = playScripted(GetParam());
    std::string error;
    const std::vector<std::uint64_t> replayed = replayHashes(played.bytes, error);
    std::cout.rdbuf(console);

    EXPECT_EQ(error, "");
    ASSERT_EQ(replayed.size(), played.hashes.size());
    for (std::size_t i = 0; i < replayed.size(); ++i) {
        ASSERT_EQ(replayed[i], played.hashes[i]) << "first difference at tick " << i + 1;
    }
    // The script reached what the recording must carry.
    EXPECT_GT(played.dashes, 0);
    EXPECT_GE(played.restarts, 1) << "no game over and restart within the script";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReplayRoundTripTest,
                         testing::Values(1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u));

} // namespace
