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

#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

constexpr int kTicks = 2400;

sf::Event keyEvent(sf::Event::EventType type, sf::Keyboard::Key key) {
    sf::Event event;
    event.type = type;
    event.key = {key, false, false, false, false};
    return event;
}

// Deletes the application's scene (not its transition, which it owns).
void dropScene(Application& application) {
    Node* scene = application.root.exchange(nullptr);
    if (scene != &application.transition) {
        delete scene;
    }
}

// One recorded game: the recording and the state hash after every tick.
struct Played {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> hashes;
    std::uint32_t score = 0;
    int restarts = 0;
    int dashes = 0;
};

// Plays the shipped level headless for kTicks ticks with keys scripted from `seed`: held
// steering keys that change now and then, arrow-key dashes, a pause, and Up + Down held after
// each game over.
Played playScripted(std::uint64_t seed) {
    Played played;
    GameApplication application(nullptr, Application::Display::Headless);
    std::mt19937_64 seeds(seed);
    application.input.liveSeeds = [&seeds] { return seeds(); };
    std::mt19937 script(static_cast<std::mt19937::result_type>(seed));
    std::vector<bool> held(sf::Keyboard::KeyCount, false);
    application.input.liveKeys = [&held](sf::Keyboard::Key key) { return held[key]; };
    application.root = loadLevel(&application, Level::kSceneFile);
    ReplayHeader header = gameReplayHeader(application, Level::kSceneFile);
    header.hashInterval = 1;
    ReplayRecorder recorder(header);
    application.addRecorder(&recorder);

    const sf::Keyboard::Key steering[] = {sf::Keyboard::W, sf::Keyboard::A, sf::Keyboard::S,
                                          sf::Keyboard::D};
    const sf::Keyboard::Key arrows[] = {sf::Keyboard::Up, sf::Keyboard::Down, sf::Keyboard::Left,
                                        sf::Keyboard::Right};
    Node* lastRoot = application.root;
    for (int tick = 0; tick < kTicks; ++tick) {
        const auto* level = dynamic_cast<const Level*>(application.root.load());
        std::fill(held.begin(), held.end(), false);
        if (level != nullptr && level->gameOver) {
            held[sf::Keyboard::Up] = held[sf::Keyboard::Down] = true;
        } else {
            for (sf::Keyboard::Key key : steering) {
                held[key] = (script() % 3) == 0 && ((tick / 20 + key) % 2 == 0);
            }
            if (script() % 25 == 0) {
                const sf::Keyboard::Key arrow = arrows[script() % 4];
                held[arrow] = true;
                application.queueEvent(keyEvent(sf::Event::KeyPressed, sf::Keyboard::Space));
                ++played.dashes;
            }
        }
        if (tick == 300 || tick == 340) {
            application.queueEvent(keyEvent(sf::Event::KeyPressed, sf::Keyboard::P));
        }
        application.runTick();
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
    dropScene(application);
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
    GameApplication application(nullptr, Application::Display::Headless);
    decodeKeyBindings(replay.header().gameData, application.settings.keys);
    application.root = loadLevel(&application, replay.header().levelFile);
    application.startReplay(&replay);
    while (!replay.finished() && !replay.failed()) {
        application.runTick();
        hashes.push_back(application.stateHash());
    }
    error = replay.error();
    application.stopReplay();
    dropScene(application);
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
