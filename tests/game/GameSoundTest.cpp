// The game as it ships, heard: its level runs in a child process whose audio device records
// what it mixes (see SoundRecordingTest), and a pickup, a dash and the game over must each
// be heard right at their ticks. And without any audio device the game runs silently with
// one line.

#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "nodes/NodeTestFiles.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/System/Sleep.hpp>
#include <box2d/box2d.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

// Quieter than this (root mean square) counts as silence.
constexpr double kSilent = 1e-3;

class ShippedGame {
public:
    ShippedGame() {
        registerGameNodeTypes();
        level = loadLevel(&app, Level::kSceneFile);
        app.root = level;
        if (level != nullptr) {
            // Nothing falls unless the test drops it.
            level->spawnTable.clear();
            player = dynamic_cast<Player*>(level->findChild("player"));
        }
    }
    ~ShippedGame() {
        app.root = nullptr;
        delete level;
    }
    // `count` real-time ticks; stops early, after the tick, once `until` holds.
    void ticks(int count, const std::function<bool()>& until = nullptr) {
        for (int i = 0; i < count; ++i) {
            app.runTick();
            sf::sleep(Application::step);
            if (until && until()) {
                return;
            }
        }
    }

    WorkingDirectory root{ZEPH_SOURCE_DIR};
    GameApplication app;
    Level* level = nullptr;
    Player* player = nullptr;
};

TEST(GameScenario, DISABLED_PickupDashGameOver) {
    RecordingMarks marks(std::getenv("ZEPH_RECORDING_DIR"));
    ShippedGame game;
    ASSERT_NE(game.level, nullptr);
    ASSERT_NE(game.player, nullptr);
    std::set<sf::Keyboard::Key> held;
    game.player->keyHeld = [&held](sf::Keyboard::Key key) { return held.count(key) > 0; };
    // The music is not listened to here; the start jingle has ended after a second and a half.
    game.app.mixer.setGroupVolume(zeph::SoundGroup::Music, 0);
    game.ticks(90);

    // A chicken dropped onto the creature is eaten.
    Node* chicken =
        loadNodeFile(game.level->findChild("objects"), "assets/scripts/animals/chicken.json");
    ASSERT_NE(chicken, nullptr);
    Node* eaten = chicken->findChild("death");
    ASSERT_NE(eaten, nullptr);
    const b2Vec2 at = game.player->body->GetPosition();
    chicken->body->SetTransform(at, 0);
    marks.mark("beforePickup");
    game.ticks(60, [&] { return eaten->active.load(); });
    ASSERT_TRUE(eaten->active);
    marks.mark("pickup");
    game.ticks(90);

    // A dash to the right.
    held = {sf::Keyboard::Right};
    sf::Event press{};
    press.type = sf::Event::KeyPressed;
    press.key.code = sf::Keyboard::Right;
    marks.mark("beforeDash");
    game.app.handleEvent(press);
    marks.mark("dash");
    held.clear();
    game.ticks(90);

    // The energy runs out.
    game.player->energy = 1;
    marks.mark("beforeGameOver");
    game.ticks(30, [&] { return game.level->gameOver; });
    ASSERT_TRUE(game.level->gameOver);
    marks.mark("gameover");
    game.ticks(30);
}

TEST(GameScenario, DISABLED_NoAudioDevice) {
    ShippedGame game;
    ASSERT_NE(game.level, nullptr);
    game.ticks(30);
    game.player->energy = 1;
    game.ticks(30);
    EXPECT_TRUE(game.level->gameOver);
}

TEST(GameSoundTest, APickupADashAndTheGameOverAreHeardAtTheirTicks) {
    TempDir directory;
    RecordedRun run;
    ASSERT_TRUE(recordInChild("GameScenario.DISABLED_PickupDashGameOver",
                              directory.path.string(), run));
    const Recording& recording = run.recording;
    const std::size_t window = recording.framesIn(0.1);
    for (const char* event : {"pickup", "dash", "gameover"}) {
        SCOPED_TRACE(event);
        const std::size_t before = run.marks.at(std::string("before") +
                                                (event == std::string("pickup") ? "Pickup"
                                                 : event == std::string("dash") ? "Dash"
                                                                                : "GameOver"));
        const std::size_t tick = run.marks.at(event);
        // Quiet up to the moment before the event's tick...
        EXPECT_LT(recording.rms(before - std::min(before, recording.framesIn(0.3)), before),
                  kSilent);
        // ...and heard within 100 ms of it.
        const std::size_t start = recording.onset(before);
        EXPECT_LE(start, tick + window) << "frames";
        EXPECT_GT(recording.rms(start, start + window), 0.02);
    }
}

TEST(GameSoundTest, WithoutAnAudioDeviceTheGameRunsSilentlyWithOneLine) {
    TempDir directory;
    const std::string conf = directory.write("alsoft.conf", "[general]\n");
    const std::string errors = directory.file("stderr.txt");
    EXPECT_EQ(runTestInChild("GameScenario.DISABLED_NoAudioDevice",
                             {"ALSOFT_DRIVERS=no-such-device", "ALSOFT_CONF=" + conf}, errors),
              0);
    std::ifstream in(errors);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // The virtual display's graphics driver says this about every window; not ours.
        if (line != "Setting vertical sync not supported") {
            text += line + "\n";
        }
    }
    EXPECT_EQ(text, "No audio device: running without sound\n");
}

} // namespace
