// The game's replays against files that lie, on a real file system: a level file that is a
// folder, a pipe or a huge sparse file (hashed for the kept replays and for a replay's header),
// and the kept replays' names with pipes, symbolic links and hard links planted beside them or
// a file size limit in force. Whatever could hang or be ended by a signal runs in a child
// process with a deadline.
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "game/ReplayCommand.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;

std::string fileContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What stands at a level file's name.
enum class LevelKind { Folder, Pipe, Sparse };

struct LevelCase {
    const char* name;
    LevelKind kind;
    std::uintmax_t size;    // of the sparse file
    const char* loaderLine; // what the scene loader prints for it as the level file
};

// Puts a folder, a named pipe or a sparse file of `size` bytes at `path`; false when the file
// system cannot hold it.
bool plant(const fs::path& path, LevelKind kind, std::uintmax_t size) {
    switch (kind) {
    case LevelKind::Folder:
        return fs::create_directories(path);
    case LevelKind::Pipe:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case LevelKind::Sparse: {
        std::ofstream(path) << "{";
        std::error_code error;
        fs::resize_file(path, size, error);
        return !error;
    }
    }
    return false;
}

class KeptReplayFilesTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        std::string pattern = (fs::temp_directory_path() / "zeph-kept-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "share" / "zeph";
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Plays `ticks` ticks of the shipped level headless with the replays kept in `folder`,
    // then ends the game as closing the window does; what was printed.
    std::string playGame(int ticks) {
        WorkingDirectory data(ZEPH_SOURCE_DIR);
        GameApplication application(nullptr, Application::Display::Headless);
        std::uint64_t seed = 1;
        application.input.liveSeeds = [&seed] { return seed++; };
        application.input.liveKeys = [](sf::Keyboard::Key key) { return key == sf::Keyboard::D; };
        application.root = loadLevel(&application, Level::kSceneFile);
        StderrCapture capture;
        application.keepReplays(folder.string());
        for (int tick = 0; tick < ticks; ++tick) {
            application.runTick();
        }
        application.finishGameRecording();
        // The game goes on after the save, whatever became of it.
        application.runTick();
        Node* scene = application.root.exchange(nullptr);
        if (scene != &application.transition) {
            delete scene;
        }
        return capture.text();
    }

    fs::path root;
    fs::path folder;
};

// ---- The level file, hashed for the kept replays and for a replay's header

const LevelCase kLevelCases[] = {
    {"a folder", LevelKind::Folder, 0,
     "Could not open config file 'assets/scripts/level.json': Is a directory\n"},
    {"a named pipe", LevelKind::Pipe, 0,
     "Could not open config file 'assets/scripts/level.json': Invalid argument\n"},
    {"a sparse file of 32 GB", LevelKind::Sparse, std::uintmax_t{32} << 30,
     "Config file 'assets/scripts/level.json' is too large (34359738368 bytes, at most "
     "67108864)\n"},
};

// `mkdir -p assets/scripts/level.json; zeph` and the like: the loader refuses the level with
// its own line, and keeping replays neither aborts, nor waits on the pipe, nor reads the file.
TEST_F(KeptReplayFilesTest, ALevelFileTheLoaderRefusedIsNotReadForTheKeptReplays) {
    for (const LevelCase& c : kLevelCases) {
        const fs::path data = root / "data";
        fs::remove_all(data);
        fs::create_directories(data / "assets" / "scripts");
        if (!plant(data / Level::kSceneFile, c.kind, c.size)) {
            ADD_FAILURE() << "cannot plant " << c.name;
            continue;
        }
        const std::string outcome = runInChild(30, [&] {
            WorkingDirectory inData(data);
            GameApplication application(nullptr, Application::Display::Headless);
            StderrCapture capture;
            application.root = loadLevel(&application, Level::kSceneFile);
            application.keepReplays(folder.string());
            application.runTick();
            application.finishGameRecording();
            return capture.text() == c.loaderLine ? std::string() : "printed: " + capture.text();
        });
        EXPECT_EQ(outcome, "") << c.name;
    }
}

TEST_F(KeptReplayFilesTest, AReplayNamingALevelFileThatCannotBeReadIsRefusedInOneLine) {
    LevelCase cases[std::size(kLevelCases) + 1];
    std::copy(std::begin(kLevelCases), std::end(kLevelCases), cases);
    cases[std::size(kLevelCases)] = {"a sparse file of 4 GB", LevelKind::Sparse,
                                     std::uintmax_t{4} << 30, ""};
    std::vector<std::string> levelFiles = {"/dev/zero"};
    for (const LevelCase& c : cases) {
        const fs::path level = root / (std::string(c.name) + ".json");
        ASSERT_TRUE(plant(level, c.kind, c.size)) << c.name;
        levelFiles.push_back(level.string());
    }
    for (const std::string& levelFile : levelFiles) {
        ReplayHeader header;
        header.programVersion = kProgramVersion;
        header.levelFile = levelFile;
        header.gameData = encodeKeyBindings(KeyBindings());
        ReplayRecorder recorder(header);
        recorder.endTick(std::nullopt);
        recorder.finish(0);
        const fs::path replay = root / "r.replay";
        writeBytes(replay, std::string(recorder.bytes().begin(), recorder.bytes().end()));
        const std::string outcome = runInChild(30, [&] {
            ReplayOptions options;
            options.replayFile = replay.string();
            options.headless = true;
            options.verify = true;
            StderrCapture capture;
            const int status = playReplayFile(options);
            const std::string expected =
                "The replay's level file '" + levelFile + "' cannot be read\n";
            return status == 1 && capture.text() == expected
                       ? std::string()
                       : "exit " + std::to_string(status) + ", " + capture.text();
        });
        EXPECT_EQ(outcome, "") << levelFile;
    }
}

TEST(LevelFileHashTest, OnlyRegularFilesWithinTheLoadersLimitAreHashed) {
    bool readable = true;
    EXPECT_EQ(hashFileBytes("/dev/zero", &readable), 0u);
    EXPECT_FALSE(readable);
    WorkingDirectory data(ZEPH_SOURCE_DIR);
    const std::string text = fileContent(Level::kSceneFile);
    replay::Fnv64 expected;
    expected.add(text.data(), text.size());
    EXPECT_EQ(hashFileBytes(Level::kSceneFile, &readable), expected.value());
    EXPECT_TRUE(readable);
}

// ---- The kept replays' names

// A pipe at the name an earlier version wrote the replays through is never opened: the close
// does not wait for a reader, and last.replay is written.
TEST_F(KeptReplayFilesTest, APipeAtTheOldTemporaryNameIsLeftAlone) {
    const fs::path pipe = folder / "last.replay.part";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string outcome = runInChild(60, [&] {
        const std::string text = playGame(150);
        return text.empty() ? std::string() : "printed: " + text;
    });
    EXPECT_EQ(outcome, "");
    EXPECT_TRUE(fs::is_fifo(pipe));
    ReplayPlayer player;
    EXPECT_TRUE(player.load((folder / kLastReplayFile).string())) << player.error();
    EXPECT_EQ(player.recordedTicks(), 150u);
}

// A symbolic link from the old temporary name to the best score, and hard links to the best
// game's replay, at the old temporary name and at last.replay itself: after a game, the best
// score and the best game's replay hold their bytes, and last.replay is the new game.
TEST_F(KeptReplayFilesTest, LinksPlantedAtTheKeptReplaysNamesWriteNothingThroughThem) {
    writeBytes(folder / "best-score", "77\n");
    writeBytes(folder / kBestReplayFile, "the best game's replay");
    struct Plant {
        const char* name;
        std::function<int()> make;
    };
    const fs::path bestScore = folder / "best-score";
    const fs::path bestReplay = folder / kBestReplayFile;
    const fs::path part = folder / "last.replay.part";
    const fs::path last = folder / kLastReplayFile;
    const Plant plants[] = {
        {"symlink to best-score", [&] { return ::symlink(bestScore.c_str(), part.c_str()); }},
        {"hard link to best.replay", [&] { return ::link(bestReplay.c_str(), part.c_str()); }},
        {"last.replay a hard link to best.replay",
         [&] { return ::link(bestReplay.c_str(), last.c_str()); }},
    };
    for (const Plant& planted : plants) {
        fs::remove(part);
        fs::remove(last);
        ASSERT_EQ(planted.make(), 0) << planted.name;
        EXPECT_EQ(playGame(150), "") << planted.name;
        EXPECT_EQ(fileContent(bestScore), "77\n") << planted.name;
        EXPECT_EQ(fileContent(bestReplay), "the best game's replay") << planted.name;
        ReplayPlayer player;
        EXPECT_TRUE(player.load(last.string())) << planted.name << ": " << player.error();
        EXPECT_EQ(player.recordedTicks(), 150u) << planted.name;
    }
    EXPECT_EQ(folderNames(),
              (std::vector<std::string>{"best-score", "best.replay", "last.replay"}));
}

// `ulimit -f 1`, a game and a close: the save of last.replay fails with one line and the game
// goes on; the earlier last.replay keeps its bytes and no temporary file is left.
TEST_F(KeptReplayFilesTest, AFileSizeLimitFailsTheKeptReplayWithOneLine) {
    const fs::path last = folder / kLastReplayFile;
    writeBytes(last, "the earlier last game");
    const std::string outcome = runInChild(60, [&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string text = playGame(150);
        const std::string expected =
            "Cannot write the replay '" + last.string() + "' (File too large)\n";
        return text == expected ? std::string() : "printed: " + text;
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(fileContent(last), "the earlier last game");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"last.replay"});
}

} // namespace
