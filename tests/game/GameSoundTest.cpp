// The game as it ships, heard: its level runs in a child process whose audio device records
// what it mixes (see SoundRecordingTest), and a pickup, a dash and the game over must each
// be heard right at their ticks. And without any audio device the game runs silently with
// one line.

#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SoundNode.h"
#include "engine/scene/NodeFactory.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "nodes/NodeTestFiles.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/System/Sleep.hpp>
#include <algorithm>
#include <box2d/box2d.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace zeph;
using namespace zeph::game;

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
    // Other windows on the display may have taken the focus; keys count only with it.
    game.app.focused = true;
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
    ASSERT_TRUE(
        recordInChild("GameScenario.DISABLED_PickupDashGameOver", directory.path.string(), run));
    const Recording& recording = run.recording;
    const std::size_t window = recording.framesIn(0.1);
    for (const char* event : {"pickup", "dash", "gameover"}) {
        SCOPED_TRACE(event);
        const std::size_t before =
            run.marks.at(std::string("before") + (event == std::string("pickup") ? "Pickup"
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

namespace {

// The shipped level with the tests' silent device, ticked without pacing.
class ShippedSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(game.level, nullptr);
        ASSERT_NE(game.player, nullptr);
        game.player->keyHeld = [this](sf::Keyboard::Key key) { return held.count(key) > 0; };
    }
    zeph::SoundNode* sound(const char* identifier) {
        return dynamic_cast<zeph::SoundNode*>(game.player->findChild(identifier));
    }
    void press(sf::Keyboard::Key key) {
        sf::Event event{};
        event.type = sf::Event::KeyPressed;
        event.key.code = key;
        // Other windows on the display may have taken the focus; keys count only with it.
        game.app.focused = true;
        game.app.handleEvent(event);
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            game.app.runTick();
        }
    }

    ShippedGame game;
    std::set<sf::Keyboard::Key> held;
};

TEST_F(ShippedSoundsTest, TheMusicAndTheStartJinglePlayWhenTheLevelStarts) {
    auto* music = dynamic_cast<zeph::SoundNode*>(game.level->findChild("music"));
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->stream);
    EXPECT_TRUE(music->settings.loop);
    EXPECT_EQ(music->settings.group, zeph::SoundGroup::Music);
    ticks(1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(game.app.mixer.soundsStarted(), 2u);
}

TEST_F(ShippedSoundsTest, ADashAndADashThatFindsNothingEachHaveTheirSound) {
    ticks(1);
    ASSERT_NE(sound("dashSound"), nullptr);
    ASSERT_NE(sound("missSound"), nullptr);
    // Nothing around: the dash misses.
    held = {sf::Keyboard::Left};
    press(sf::Keyboard::Left);
    EXPECT_TRUE(sound("missSound")->isPlaying());
    EXPECT_FALSE(sound("dashSound")->isPlaying());
    ticks(60);
    // A chicken to the right: the dash finds it.
    Node* chicken =
        loadNodeFile(game.level->findChild("objects"), "assets/scripts/animals/chicken.json");
    ASSERT_NE(chicken, nullptr);
    const b2Vec2 at = game.player->body->GetPosition();
    chicken->body->SetTransform(at + b2Vec2(1.2f, 0), 0);
    held = {sf::Keyboard::Right};
    press(sf::Keyboard::Right);
    EXPECT_TRUE(sound("dashSound")->isPlaying());
}

TEST_F(ShippedSoundsTest, TheLowEnergyWarningSoundsOnceEachTimeTheEnergyFallsBelowAQuarter) {
    ticks(1);
    zeph::SoundNode* warning = sound("lowEnergySound");
    ASSERT_NE(warning, nullptr);
    game.player->energy = 0.25f * game.player->maxEnergy + 1;
    ticks(1);
    EXPECT_FALSE(warning->isPlaying());
    const std::uint64_t before = game.app.mixer.soundsStarted();
    ticks(3);
    EXPECT_TRUE(warning->isPlaying());
    EXPECT_EQ(game.app.mixer.soundsStarted(), before + 1);
    ticks(3);
    EXPECT_EQ(game.app.mixer.soundsStarted(), before + 1) << "once per fall below";
    game.player->changeEnergy(500);
    game.player->energy = 0.25f * game.player->maxEnergy + 0.5f;
    ticks(2);
    EXPECT_EQ(game.app.mixer.soundsStarted(), before + 2);
}

TEST_F(ShippedSoundsTest, TheMKeyMutesAndUnmutes) {
    EXPECT_FALSE(game.app.mixer.muted());
    press(sf::Keyboard::M);
    EXPECT_TRUE(game.app.mixer.muted());
    press(sf::Keyboard::M);
    EXPECT_FALSE(game.app.mixer.muted());
}

// Every committed sound: decodes without a message, all of them small, and a music loop of
// at least 30 seconds whose end runs into its start without a jump (a click).
TEST(ShippedSoundFilesTest, DecodeAreSmallAndTheMusicLoopsWithoutAClick) {
    WorkingDirectory root{ZEPH_SOURCE_DIR};
    std::uintmax_t total = 0;
    int count = 0;
    StderrCapture capture;
    for (const auto& entry : std::filesystem::directory_iterator("assets/sounds")) {
        total += entry.file_size();
        ++count;
        if (entry.path().filename() != "music_sky.ogg") {
            EXPECT_NE(getResourceManager()->getSoundBuffer(entry.path().string()), nullptr);
        }
    }
    EXPECT_EQ(capture.text(), "");
    EXPECT_GE(count, 14);
    EXPECT_LT(total, 3u << 20);

    sf::InputSoundFile music;
    ASSERT_TRUE(music.openFromFile("assets/sounds/music_sky.ogg"));
    EXPECT_GE(music.getDuration(), sf::seconds(30));
    std::vector<sf::Int16> samples(static_cast<std::size_t>(music.getSampleCount()));
    ASSERT_EQ(music.read(samples.data(), samples.size()), samples.size());
    ASSERT_EQ(music.getChannelCount(), 1u);
    // The largest step between neighbouring samples inside the music, and across the seam.
    int largestStep = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    }
    const int seam = std::abs(samples.front() - samples.back());
    EXPECT_LE(seam, largestStep / 4) << "the loop jumps by " << seam;
}

} // namespace
