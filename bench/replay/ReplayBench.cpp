// What recording and replaying cost, on the shipped level, without a window:
//
//     zeph_replay_bench record-off [TICKS]   a scripted game, nothing recorded
//     zeph_replay_bench record-on [TICKS]    the same game (same seeds, same keys), recorded
//     zeph_replay_bench replay FILE          a recording replayed as fast as it goes
//     zeph_replay_bench score-table FOLDER   ten scripted games played to their game over and
//                                            entered in the normal game's score table of
//                                            FOLDER/zeph/scores, for timing
//                                            `XDG_DATA_HOME=FOLDER zeph --verify-scores`
//
// The first two print the time per tick; run them under callgrind for instruction counts that
// a loaded machine does not disturb. The third prints how many times faster than real time the
// replay ran, the loading of its level included. Run from the repository root (the game
// reads ./assets).
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "game/DailyRun.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "game/ScoreTable.h"
#include "tools/balance/ScriptedGame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

using namespace zeph;
using namespace zeph::game;

namespace {

using Clock = std::chrono::steady_clock;

// A scripted game of `ticks` ticks; returns the seconds its ticks took.
double playScripted(int ticks, bool record) {
    ScriptedGame game(7);
    ReplayRecorder recorder(gameReplayHeader(game.application, Level::kSceneFile));
    if (record) {
        game.application.addRecorder(&recorder);
    }
    const auto start = Clock::now();
    while (game.ticks < ticks) {
        game.playTick();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (record) {
        game.application.finishRecorder(recorder);
        game.application.removeRecorder(&recorder);
        std::printf("recording: %zu bytes for %d ticks\n", recorder.bytes().size(), ticks);
    }
    return seconds;
}

int replayFile(const char* path) {
    ReplayPlayer replay;
    if (!replay.load(path)) {
        std::fprintf(stderr, "%s\n", replay.error().c_str());
        return 1;
    }
    const auto start = Clock::now();
    replayGame(replay, [](GameApplication&) {});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double played = static_cast<double>(replay.tick()) / 60.0;
    std::printf("replay: %.1f s of play in %.3f s, %.1fx real time%s\n", played, seconds,
                seconds > 0 ? played / seconds : 0.0, replay.failed() ? " (diverged)" : "");
    return replay.failed() ? 1 : 0;
}

// One scripted game from `seed` to its game over, entered in `table` with its recording;
// returns the seconds of play.
double enterScriptedGame(ScoreTable& table, std::uint32_t seed) {
    ScriptedGame game(seed);
    ReplayRecorder recorder(gameReplayHeader(game.application, Level::kSceneFile));
    game.application.addRecorder(&recorder);
    const auto* level = dynamic_cast<const Level*>(game.application.root.load());
    while (level != nullptr && !level->gameOver && game.ticks < 36000) {
        game.playTick();
    }
    game.application.finishRecorder(recorder);
    game.application.removeRecorder(&recorder);
    ScoreEntry entry;
    entry.score = level->score;
    entry.ticks = level->ticks;
    char date[32];
    std::snprintf(date, sizeof date, "2026-12-18T08:00:%02uZ", seed % 60);
    entry.date = date;
    table.add(entry, recorder.bytes());
    return static_cast<double>(entry.ticks) / 60.0;
}

} // namespace

int main(int argc, char** argv) {
    registerGameNodeTypes();
    std::ostringstream quiet;
    std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
    int status = 0;
    if (argc >= 3 && std::strcmp(argv[1], "replay") == 0) {
        status = replayFile(argv[2]);
    } else if (argc >= 2 && (std::strcmp(argv[1], "record-on") == 0 ||
                             std::strcmp(argv[1], "record-off") == 0)) {
        const int ticks = argc >= 3 ? std::atoi(argv[2]) : 3600;
        const bool record = std::strcmp(argv[1], "record-on") == 0;
        const double seconds = playScripted(ticks, record);
        std::printf("%s: %d ticks in %.3f s, %.1f us per tick\n", argv[1], ticks, seconds,
                    ticks > 0 ? seconds * 1e6 / ticks : 0.0);
    } else if (argc >= 3 && std::strcmp(argv[1], "score-table") == 0) {
        ScoreTable table(std::string(argv[2]) + "/zeph/" + ScoreTable::kFolderName, kNormalKind);
        table.load();
        double played = 0;
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            played += enterScriptedGame(table, seed);
        }
        std::printf("score table: 10 games, %.1f s of play, in %s\n", played,
                    table.filePath().c_str());
    } else {
        std::fprintf(stderr, "usage: zeph_replay_bench record-off|record-on [TICKS] | replay FILE"
                             " | score-table FOLDER\n");
        status = 2;
    }
    std::cout.rdbuf(console);
    return status;
}
