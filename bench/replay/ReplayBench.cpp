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
// replay ran. Run from the repository root (the game reads ./assets).
#include "engine/core/ReplayPlayer.h"
#include "engine/core/ReplayRecorder.h"
#include "game/DailyRun.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "game/ScoreTable.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

using Clock = std::chrono::steady_clock;

void dropScene(Application& application) {
    Node* scene = application.root.exchange(nullptr);
    if (scene != &application.transition) {
        delete scene;
    }
}

// A scripted game of `ticks` ticks; returns the seconds its ticks took.
double playScripted(int ticks, bool record) {
    GameApplication application(nullptr, Application::Display::Headless);
    std::mt19937_64 seeds(7);
    application.liveSeeds = [&seeds] { return seeds(); };
    std::mt19937 script(7);
    std::vector<bool> held(sf::Keyboard::KeyCount, false);
    application.liveKeys = [&held](sf::Keyboard::Key key) { return held[key]; };
    application.root = loadLevel(&application, Level::kSceneFile);
    ReplayRecorder recorder(gameReplayHeader(application, Level::kSceneFile));
    if (record) {
        application.addRecorder(&recorder);
    }
    const sf::Keyboard::Key steering[] = {sf::Keyboard::W, sf::Keyboard::A, sf::Keyboard::S,
                                          sf::Keyboard::D};
    const auto start = Clock::now();
    for (int tick = 0; tick < ticks; ++tick) {
        const auto* level = dynamic_cast<const Level*>(application.root.load());
        std::fill(held.begin(), held.end(), false);
        if (level != nullptr && level->gameOver) {
            held[sf::Keyboard::Up] = held[sf::Keyboard::Down] = true;
        } else {
            for (sf::Keyboard::Key key : steering) {
                held[key] = (script() % 3) == 0 && ((tick / 20 + key) % 2 == 0);
            }
            if (script() % 25 == 0) {
                held[sf::Keyboard::Right] = true;
                sf::Event press;
                press.type = sf::Event::KeyPressed;
                press.key = {sf::Keyboard::Right, false, false, false, false};
                application.queueEvent(press);
            }
        }
        application.runTick();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (record) {
        application.finishRecorder(recorder);
        std::printf("recording: %zu bytes for %d ticks\n", recorder.bytes().size(), ticks);
    }
    dropScene(application);
    return seconds;
}

int replayFile(const char* path) {
    ReplayPlayer replay;
    if (!replay.load(path)) {
        std::fprintf(stderr, "%s\n", replay.error().c_str());
        return 1;
    }
    GameApplication application(nullptr, Application::Display::Headless);
    decodeKeyBindings(replay.header().gameData, application.settings.keys);
    application.root = loadLevel(&application, replay.header().levelFile);
    application.startReplay(&replay);
    const auto start = Clock::now();
    while (!replay.finished() && !replay.failed()) {
        application.runTick();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    application.stopReplay();
    dropScene(application);
    const double played = static_cast<double>(replay.tick()) / 60.0;
    std::printf("replay: %.1f s of play in %.3f s, %.1fx real time%s\n", played, seconds,
                seconds > 0 ? played / seconds : 0.0, replay.failed() ? " (diverged)" : "");
    return replay.failed() ? 1 : 0;
}

// One scripted game from `seed` to its game over (and a second of its end), entered in `table`;
// returns the seconds of play.
double enterScriptedGame(ScoreTable& table, std::uint32_t seed) {
    GameApplication application(nullptr, Application::Display::Headless);
    std::mt19937_64 seeds(seed);
    application.liveSeeds = [&seeds] { return seeds(); };
    std::mt19937 script(seed);
    std::vector<bool> held(sf::Keyboard::KeyCount, false);
    application.liveKeys = [&held](sf::Keyboard::Key key) { return held[key]; };
    application.root = loadLevel(&application, Level::kSceneFile);
    ReplayRecorder recorder(gameReplayHeader(application, Level::kSceneFile));
    application.addRecorder(&recorder);
    const sf::Keyboard::Key steering[] = {sf::Keyboard::W, sf::Keyboard::A, sf::Keyboard::S,
                                          sf::Keyboard::D};
    const auto* level = dynamic_cast<const Level*>(application.root.load());
    int afterGameOver = 60;
    for (int tick = 0; tick < 36000 && afterGameOver > 0; ++tick) {
        std::fill(held.begin(), held.end(), false);
        for (sf::Keyboard::Key key : steering) {
            held[key] = (script() % 3) == 0 && ((tick / 20 + key) % 2 == 0);
        }
        application.runTick();
        afterGameOver -= level->gameOver ? 1 : 0;
    }
    application.finishRecorder(recorder);
    ScoreEntry entry;
    entry.score = level->score;
    entry.ticks = level->ticks;
    char date[32];
    std::snprintf(date, sizeof date, "2026-12-18T08:00:%02uZ", seed % 60);
    entry.date = date;
    table.add(entry, recorder.bytes());
    dropScene(application);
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
