// What recording and replaying cost, on the shipped level, without a window:
//
//     zeph_replay_bench record-off [TICKS]   a scripted game, nothing recorded
//     zeph_replay_bench record-on [TICKS]    the same game (same seeds, same keys), recorded
//     zeph_replay_bench replay FILE          a recording replayed as fast as it goes
//
// The first two print the time per tick; run them under callgrind for instruction counts that
// a loaded machine does not disturb. The third prints how many times faster than real time the
// replay ran. Run from the repository root (the game reads ./assets).
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"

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
    application.input.liveSeeds = [&seeds] { return seeds(); };
    std::mt19937 script(7);
    std::vector<bool> held(sf::Keyboard::KeyCount, false);
    application.input.liveKeys = [&held](sf::Keyboard::Key key) { return held[key]; };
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
    } else {
        std::fprintf(stderr,
                     "usage: zeph_replay_bench record-off|record-on [TICKS] | replay FILE\n");
        status = 2;
    }
    std::cout.rdbuf(console);
    return status;
}
