// Listens to what the sound nodes really play: each scenario runs in a child process whose
// audio device writes everything it mixes into a WAV file (the audio library reads its
// configuration once per process), and this process reads the recording afterwards.
//
// The device mixes in real time. The scenarios run their ticks paced by a real clock and
// write down, at the ticks that matter, how far the recording had got (the file's size:
// the device has mixed at least that much). The checks compare windows of recorded samples
// around those marks, never wall-clock times.

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/SoundNode.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/NamedPipe.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <SFML/System/Sleep.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace zeph;

namespace {

// Quieter than this (root mean square) counts as silence, louder than kAudible as sound.
constexpr double kSilent = 1e-3;
constexpr double kAudible = 0.05;

const char* scenarioDirectory() {
    return std::getenv("ZEPH_RECORDING_DIR");
}

// The child's side: a real application whose ticks are paced by the real clock, and the marks.
class Scenario {
public:
    Scenario() : directory(scenarioDirectory()), marks(directory) {
        world = new World(&app);
        app.root = world;
    }
    ~Scenario() {
        app.root = nullptr;
        delete world;
    }
    Node* add(std::string text) {
        for (std::size_t at; (at = text.find("%DIR%")) != std::string::npos;) {
            text.replace(at, 5, directory);
        }
        Node* node = createNode(world, parseJson(text));
        if (node != nullptr) {
            world->addChild(node);
        }
        return node;
    }
    // `count` ticks, each followed by the rest of its 1/60 second.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            app.runTick();
            sf::sleep(Application::step);
        }
    }
    void mark(const std::string& name) { marks.mark(name); }

    std::string directory;
    RecordingMarks marks;
    Application app;
    World* world;
};

// The parent's side: runs a scenario in a child process and reads what it recorded.
class SoundRecordingTest : public ::testing::Test {
protected:
    void record(const std::string& scenario) {
        ASSERT_TRUE(writeToneWav(directory.file("tone.wav"), 0.5f, 440, 0.5f));
        ASSERT_TRUE(writeToneWav(directory.file("long.wav"), 1.5f, 440, 0.5f));
        ASSERT_TRUE(
            recordInChild("SoundScenario.DISABLED_" + scenario, directory.path.string(), run));
        ASSERT_EQ(run.recording.channels, 2u);
    }
    std::size_t onset(std::size_t from) const { return run.recording.onset(from); }
    std::size_t ms(double milliseconds) const {
        return run.recording.framesIn(milliseconds / 1000);
    }

    TempDir directory;
    RecordedRun run;
    const Recording& recording = run.recording;
    std::map<std::string, std::size_t>& marks = run.marks;
};

// ---- Scenarios (run only in the child)

TEST(SoundScenario, DISABLED_BecomesActive) {
    Scenario s;
    Node* holder = s.add(R"({"type": "node", "active": false, "children": [
        {"type": "sound", "file": "%DIR%/long.wav"}]})");
    s.ticks(30);
    s.mark("before");
    holder->active = true;
    s.ticks(1);
    s.mark("active");
    s.ticks(30);
}

TEST(SoundScenario, DISABLED_LoopingStreamAndMute) {
    Scenario s;
    s.add(R"({"type": "sound", "file": "%DIR%/tone.wav", "stream": true, "loop": true,
              "group": "music"})");
    s.ticks(1);
    s.mark("start");
    s.ticks(200);
    s.mark("muted");
    s.app.mixer.setMuted(true);
    s.ticks(30);
    s.mark("end");
}

TEST(SoundScenario, DISABLED_VolumeAndPan) {
    Scenario s;
    const char* nodes[] = {
        R"({"type": "sound", "file": "%DIR%/tone.wav", "active": false})",
        R"({"type": "sound", "file": "%DIR%/tone.wav", "active": false, "volume": 50})",
        R"({"type": "sound", "file": "%DIR%/tone.wav", "active": false, "positional": true,
            "position": [1024, 300]})",
        R"({"type": "sound", "file": "%DIR%/tone.wav", "active": false, "positional": true,
            "position": [0, 300]})",
    };
    const char* names[] = {"full", "half", "right", "left"};
    for (int i = 0; i < 4; ++i) {
        Node* node = s.add(nodes[i]);
        s.ticks(3);
        s.mark(names[i]);
        node->active = true;
        s.ticks(1);
        s.ticks(45); // the tone lasts 30 ticks
    }
}

TEST(SoundScenario, DISABLED_UnusableFiles) {
    Scenario s;
    std::ofstream(s.directory + "/empty.wav").close();
    std::ofstream(s.directory + "/garbage.wav") << std::string(5000, 'g');
    std::ofstream(s.directory + "/big.wav").close();
    std::filesystem::resize_file(s.directory + "/big.wav", std::uintmax_t{1} << 30);
    NamedPipe pipe("pipe.wav");
    StderrCapture capture;
    Node* holder = s.add(R"({"type": "node", "children": [
        {"type": "sound", "file": "%DIR%/missing.wav"},
        {"type": "sound", "file": "%DIR%/empty.wav"},
        {"type": "sound", "file": "%DIR%/garbage.wav"},
        {"type": "sound", "file": "%DIR%/big.wav"},
        {"type": "sound", "file": "%DIR%/big.wav", "stream": true, "loop": true},
        {"type": "node", "identifier": "rest"}]})");
    ASSERT_NE(holder, nullptr);
    ASSERT_FALSE(
        pipe.blocks([&] { s.add(R"({"type": "sound", "file": ")" + pipe.path() + R"("})"); }));
    ASSERT_EQ(holder->children.size(), 6u);
    EXPECT_NE(holder->findChild("rest"), nullptr);
    s.mark("start");
    s.ticks(30);
    s.mark("end");
    std::istringstream lines(capture.text());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("Could not ", 0), 0u) << line;
        ++count;
    }
    EXPECT_EQ(count, 6) << capture.text();
}

// ---- Checks

TEST_F(SoundRecordingTest, SilentBeforeTheTickANodeBecomesActiveAndAudibleWithin100msAfter) {
    record("BecomesActive");
    // "before" was noted as the tick began: the device had mixed at least that much, without
    // the sound. By "active", just after the tick, it may have mixed some of it already.
    const std::size_t before = marks.at("before");
    ASSERT_GT(before, ms(200));
    ASSERT_GE(marks.at("active"), before);
    EXPECT_LT(recording.rms(0, before), kSilent);
    const std::size_t start = onset(before);
    EXPECT_LT(start - before, ms(100)) << "frames after the tick began";
    EXPECT_GT(recording.rms(start, start + ms(100)), kAudible);
}

TEST_F(SoundRecordingTest, ALoopingStreamSoundsWithoutAGapAndMuteSilencesIt) {
    record("LoopingStreamAndMute");
    const std::size_t start = onset(0);
    const std::size_t muted = marks.at("muted");
    ASSERT_GT(muted, start + ms(3000)) << "the scenario played three seconds";
    // Every 10 ms of three seconds (six times round the half-second file) holds the tone.
    for (std::size_t f = start; f + ms(10) <= start + ms(3000); f += ms(10)) {
        ASSERT_GT(recording.rms(f, f + ms(10)), kAudible) << "gap at frame " << f;
    }
    EXPECT_LT(recording.rms(muted + ms(100), marks.at("end")), kSilent);
}

TEST_F(SoundRecordingTest, VolumeFiftyIsHalfTheAmplitudeAndPositionalNodesPan) {
    record("VolumeAndPan");
    auto level = [&](const char* name, int channel) {
        const std::size_t start = onset(marks.at(name));
        EXPECT_LT(start - marks.at(name), ms(100)) << name;
        return recording.rms(start + ms(50), start + ms(400), channel);
    };
    const double full = level("full", -1);
    const double half = level("half", -1);
    ASSERT_GT(full, kAudible);
    EXPECT_NEAR(half / full, 0.5, 0.1);
    const double rightOfRight = level("right", 1);
    const double leftOfRight = level("right", 0);
    EXPECT_GT(rightOfRight, 2 * leftOfRight);
    const double rightOfLeft = level("left", 1);
    const double leftOfLeft = level("left", 0);
    EXPECT_GT(leftOfLeft, 2 * rightOfLeft);
}

TEST_F(SoundRecordingTest, UnusableFilesGiveOneLineEachAndSilence) {
    record("UnusableFiles");
    EXPECT_GT(marks.at("end"), marks.at("start") + ms(300));
    EXPECT_LT(recording.rms(0, recording.frames()), kSilent);
}

} // namespace
