// zeph --replay FILE --headless with files that cannot be played: each is refused with one line
// on the diagnostics stream and a non-zero exit code, and nothing crashes. A good recording
// plays and exits with 0.
#include "game/ReplayCommand.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A short game of the shipped level, recorded headless, with `header` changed by `edit`.
Bytes recordGame(const std::function<void(ReplayHeader&)>& edit = {},
                 const std::function<void(int, ReplayRecorder&)>& between = {}) {
    GameApplication application(nullptr, Application::Display::Headless);
    // Seeds count up from 1 and D is held throughout, so each call plays the same game, with no
    // real keyboard or chance in it. Both sources are in place before the level is loaded.
    std::uint64_t seed = 1;
    application.input.liveSeeds = [&seed] { return seed++; };
    application.input.liveKeys = [](sf::Keyboard::Key key) { return key == sf::Keyboard::D; };
    application.root = loadLevel(&application, Level::kSceneFile);
    ReplayHeader header = gameReplayHeader(application, Level::kSceneFile);
    // The recorder is built from the header, so the edit has to come first. The changed field then
    // sits in a file that is otherwise well formed, and is refused for what it says and not as
    // corrupt.
    if (edit) {
        edit(header);
    }
    ReplayRecorder recorder(header);
    application.addRecorder(&recorder);
    for (int tick = 0; tick < 150; ++tick) {
        // Runs before the tick, so what it adds falls among that tick's input.
        if (between) {
            between(tick, recorder);
        }
        application.runTick();
    }
    application.finishRecorder(recorder);
    // The root is emptied before the level is deleted, so the application at no moment points at a
    // level that is gone.
    delete application.root.exchange(nullptr);
    return recorder.bytes();
}

struct BadFile {
    const char* name;
    std::function<Bytes()> bytes;
    const char* message; // expected in the one line
};

class ReplayCommandTest : public testing::Test {
protected:
    void SetUp() override { registerGameNodeTypes(); }

    // Runs the command on `bytes`; the exit code, and the diagnostics in `errors`.
    int play(const Bytes& bytes, std::string& errors) {
        const std::string path = (folder / "game.replay").string();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is played.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ReplayOptions options;
        options.replayFile = path;
        options.headless = true;
        options.verify = true;
        StderrCapture capture;
        std::ostringstream quiet;
        // Whatever the command prints to std::cout goes to `quiet`; the old buffer is put back
        // before `quiet` ends, or std::cout would keep a dead pointer.
        std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
        const int status = playReplayFile(options);
        std::cout.rdbuf(console);
        errors = capture.text();
        return status;
    }

    // Runs the tests from the repository's root, so that relative asset paths are found.
    WorkingDirectory root{ZEPH_SOURCE_DIR};
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "zeph-replay-test";
    // A member so that the folder is made while the fixture is built; it follows `folder` because
    // members are set up in order. create_directories returns false when the folder is already
    // there, hence the `|| true`.
    bool made = std::filesystem::create_directories(folder) || true;
};

TEST_F(ReplayCommandTest, AGoodRecordingPlaysAndVerifies) {
    std::string errors;
    EXPECT_EQ(play(recordGame(), errors), 0);
    EXPECT_EQ(errors, "");
}

TEST_F(ReplayCommandTest, FilesThatCannotBePlayedAreRefusedInOneLine) {
    const Bytes good = recordGame();
    const BadFile cases[] = {
        {"empty", [] { return Bytes(); }, "is not a replay file"},
        {"text", [] { return Bytes{'h', 'e', 'l', 'l', 'o', '\n', 'x', 'y', 'z', 'w'}; },
         "is not a replay file"},
        {"truncated in the header", [&] { return Bytes(good.begin(), good.begin() + 14); },
         "is truncated"},
        {"truncated in the middle",
         [&] { return Bytes(good.begin(), good.begin() + good.size() / 2); }, "is truncated"},
        {"without its last byte", [&] { return Bytes(good.begin(), good.end() - 1); },
         "is truncated"},
        {"a byte changed",
         [&] {
             Bytes bytes = good;
             // One flipped bit in the middle keeps the length, so the damage has to be found from
             // the content.
             bytes[bytes.size() / 2] ^= 0x20;
             return bytes;
         },
         "is corrupt"},
        {"a wrong format version",
         [&] {
             Bytes bytes = good;
             // Byte 8 holds the format version. It is judged ahead of the check for damage, as the
             // message names the version and not corruption.
             bytes[8] = 9;
             return bytes;
         },
         "has format version 9"},
        {"another program version",
         [] { return recordGame([](ReplayHeader& h) { h.programVersion = "0.0.1-old"; }); },
         "recorded by Zeph 0.0.1-old"},
        {"another level file", [] { return recordGame([](ReplayHeader& h) { h.levelHash ^= 1; }); },
         "another version of the level file"},
        {"a level file that does not exist",
         [] { return recordGame([](ReplayHeader& h) { h.levelFile = "assets/none.json"; }); },
         "cannot be read"},
        {"malformed key bindings",
         [] { return recordGame([](ReplayHeader& h) { h.gameData = "1 2 x"; }); },
         "key bindings are malformed"},
    };
    for (const BadFile& c : cases) {
        std::string errors;
        EXPECT_EQ(play(c.bytes(), errors), 1) << c.name;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        // One newline means one line: a second message from another layer would fail here.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
    }
}

TEST_F(ReplayCommandTest, AMissingFileIsRefusedInOneLine) {
    ReplayOptions options;
    options.replayFile = (folder / "missing.replay").string();
    options.headless = true;
    StderrCapture capture;
    EXPECT_EQ(playReplayFile(options), 1);
    EXPECT_EQ(capture.text(), "Cannot read the replay '" + options.replayFile + "'\n");
}

// `mkfifo r.replay; zeph --replay r.replay --headless`: refused at once instead of waiting for
// a writer.
TEST_F(ReplayCommandTest, APipeIsRefusedInOneLineWithoutWaiting) {
    NamedPipe pipe("r.replay");
    ReplayOptions options;
    options.replayFile = pipe.path();
    options.headless = true;
    int status = 0;
    StderrCapture capture;
    // Opening a pipe for reading waits until someone opens it for writing, so the command has to
    // look at the kind of file first. `status` is set from inside the call.
    EXPECT_FALSE(pipe.blocks([&] { status = playReplayFile(options); }));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(capture.text(), "Cannot read the replay '" + pipe.path() + "': not a regular file\n");
}

TEST_F(ReplayCommandTest, ARecordingTheGameDoesNotFollowNamesTheTick) {
    // A seed the game never drew, slipped into tick 51: the replay takes it in place of the
    // recorded one and is left with one it does not take.
    Bytes bytes = recordGame([](ReplayHeader& h) { h.hashInterval = 1; },
                             [](int tick, ReplayRecorder& recorder) {
                                 // Ticks count from 0 here, so this comes just before the 51st,
                                 // which the message calls tick 51.
                                 if (tick == 50) {
                                     recorder.seed(12345);
                                 }
                             });
    std::string errors;
    // 3 sets a game that strays from its recording apart from a file that is refused with 1.
    EXPECT_EQ(play(bytes, errors), 3);
    EXPECT_NE(errors.find("at tick 51"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

} // namespace
