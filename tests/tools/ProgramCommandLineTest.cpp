// The built programs themselves: zeph, zeph-check and zeph-view answer --help and --version on
// standard output with exit code 0, and an unknown option with the usage on standard error and
// exit code 2; zeph-check and the game find their data by the documented order when copied into
// an installed layout, pointed at a folder, or started in one.
#include "support/TestSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zeph;
namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    std::string out;
    std::string err;
    int exitCode = -1;
};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// Runs `command` (a shell command line) in `directory` with no display, so nothing can open a
// window, and with ZEPH_DATA unset unless the command sets it.
ProgramRun run(const std::string& command, const fs::path& directory = fs::current_path()) {
    static std::atomic<int> counter{0};
    const fs::path errFile = fs::temp_directory_path() / ("zeph-cli-" + std::to_string(::getpid()) +
                                                          "-" + std::to_string(counter++) + ".err");
    const std::string line = "cd " + quoted(directory.string()) +
                             " && env -u DISPLAY -u ZEPH_DATA " + command + " 2>" +
                             quoted(errFile.string());
    ProgramRun result;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        result.out += buffer.data();
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = readText(errFile);
    fs::remove(errFile);
    return result;
}

struct Program {
    std::string name;
    std::string path;
};

class ProgramOptionsRunTest : public testing::TestWithParam<Program> {};

TEST_P(ProgramOptionsRunTest, HelpGivesTheUsageOnStandardOutput) {
    const ProgramRun result = run(quoted(GetParam().path) + " --help");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("Usage: " + GetParam().name + " [OPTION]...", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("  --data DIR"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  --version"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

TEST_P(ProgramOptionsRunTest, VersionGivesTheProjectVersion) {
    const ProgramRun result = run(quoted(GetParam().path) + " --version");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, GetParam().name + " " + ZEPH_PROJECT_VERSION + "\n");
    EXPECT_EQ(result.err, "");
}

TEST_P(ProgramOptionsRunTest, AnUnknownOptionGivesTheUsageOnStandardErrorAndTwo) {
    const ProgramRun result = run(quoted(GetParam().path) + " --bogus");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(GetParam().name + ": unknown option '--bogus'\nUsage: " +
                                   GetParam().name + " [OPTION]...",
                               0),
              0u)
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptionsRunTest,
                         testing::Values(Program{"zeph", ZEPH_GAME_PROGRAM},
                                         Program{"zeph-check", ZEPH_CHECK_PROGRAM},
                                         Program{"zeph-view", ZEPH_VIEW_PROGRAM}),
                         [](const testing::TestParamInfo<Program>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST(ProgramOptionsRunTest, MissingOperandsAreUsageErrors) {
    const ProgramRun check = run(quoted(ZEPH_CHECK_PROGRAM));
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_EQ(check.err.rfind("zeph-check: give either PATH... or --write-docs DIR\nUsage:", 0), 0u)
        << check.err;
    const ProgramRun view = run(quoted(ZEPH_VIEW_PROGRAM));
    EXPECT_EQ(view.exitCode, 2);
    EXPECT_EQ(view.err.rfind("zeph-view: missing operand (FILE)\nUsage:", 0), 0u) << view.err;
}

// The viewer's --view-size: its help names the default view, a size it cannot take is a usage
// error, and one it takes goes on to open the window (here without a display).
TEST(ProgramOptionsRunTest, TheViewerTakesTheViewSizeOfItsGame) {
    const ProgramRun help = run(quoted(ZEPH_VIEW_PROGRAM) + " --help");
    EXPECT_NE(help.out.find("  --view-size WxH"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("(default 1024x576)"), std::string::npos) << help.out;

    const std::string scene =
        " " + quoted(std::string(ZEPH_SOURCE_DIR) + "/tests/fixtures/check/clean.json");
    for (const char* refused : {"0x576", "1024", "1024X576", "16385x1", "-5x5"}) {
        SCOPED_TRACE(refused);
        const ProgramRun result =
            run(quoted(ZEPH_VIEW_PROGRAM) + " --view-size " + refused + scene);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.rfind("zeph-view: option '--view-size' cannot take '" +
                                       std::string(refused) + "'\nUsage: zeph-view",
                                   0),
                  0u)
            << result.err;
    }
    const ProgramRun taken = run(quoted(ZEPH_VIEW_PROGRAM) + " --view-size 480x640" + scene);
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_EQ(taken.err, "cannot open a window: no display; is DISPLAY set?\n");
}

// The game's record and replay options that do not go together are usage errors too.
TEST(ProgramOptionsRunTest, ReplayOptionsThatDoNotGoTogetherAreUsageErrors) {
    struct Case {
        std::string arguments;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"--verify", "zeph: options '--headless' and '--verify' go with '--replay FILE'"},
        {"--headless", "zeph: options '--headless' and '--verify' go with '--replay FILE'"},
        {"--record a.replay --replay b.replay",
         "zeph: options '--record' and '--replay' cannot be used together"},
        {"--replay", "zeph: option '--replay' needs a value (FILE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun result = run(quoted(ZEPH_GAME_PROGRAM) + " " + c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.rfind(c.line + "\nUsage: zeph", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// A temporary tree: one data folder per rule, each holding assets/scripts/part.json with an
// unknown key of its own, an installed prefix with a copy of zeph-check in prefix/bin, and a
// scene outside all of them that includes "assets/scripts/part.json".
class DataTree {
public:
    DataTree() {
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("zeph-cli-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        for (const char* rule : {"option", "variable", "prefix/share/zeph", "working"}) {
            const fs::path scripts = root / rule / "assets/scripts";
            fs::create_directories(scripts);
            std::string key = fs::path(rule).filename().string();
            std::ofstream(scripts / "part.json")
                << "{ \"type\": \"node\", \"" << key << "\": 1 }\n";
        }
        fs::create_directories(root / "prefix/bin");
        fs::copy_file(ZEPH_CHECK_PROGRAM, root / "prefix/bin/zeph-check");
        fs::permissions(root / "prefix/bin/zeph-check", fs::perms::owner_exec,
                        fs::perm_options::add);
        std::ofstream(root / "scene.json") << "{ \"type\": \"node\", \"children\": [ { "
                                              "\"childData\": \"assets/scripts/part.json\" } ] }\n";
    }
    ~DataTree() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;

    fs::path root;
};

// What the checker prints for the part.json it read, named as the scene names it: the unknown
// key tells which data folder that was.
std::string partLine(const std::string& key) {
    return "assets/scripts/part.json:1:19: " + key + ": unknown key \"" + key + "\"\n";
}

TEST(ProgramDataTest, TheCheckerReadsIncludesFromTheFolderTheOrderPicks) {
    DataTree tree;
    const std::string installed = quoted((tree.root / "prefix/bin/zeph-check").string());
    const std::string scene = quoted((tree.root / "scene.json").string());
    const std::string variable = "ZEPH_DATA=" + quoted((tree.root / "variable").string()) + " ";
    struct Case {
        std::string command;
        fs::path directory;
        std::string key;
    };
    const Case cases[] = {
        {variable + installed + " --data ../option " + scene, tree.root / "working", "option"},
        {variable + installed + " " + scene, tree.root / "working", "variable"},
        // The tools pass over the installed data beside them: they work where they start.
        {installed + " " + scene, tree.root / "working", "working"},
        {quoted(ZEPH_CHECK_PROGRAM) + " " + scene, tree.root / "working", "working"},
        // A relative operand is taken from where the program starts, wherever the data is.
        {installed + " --data option scene.json", tree.root, "option"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.command, c.directory);
        EXPECT_EQ(result.exitCode, 1) << c.command;
        EXPECT_EQ(result.out, partLine(c.key)) << c.command;
        EXPECT_EQ(result.err, "") << c.command;
    }
}

TEST(ProgramDataTest, AFolderThatIsNotThereEndsTheProgramsWithOneLine) {
    const std::string missing = "/nonexistent-zeph-data";
    const ProgramRun game = run("ZEPH_DATA=" + missing + " " + quoted(ZEPH_GAME_PROGRAM));
    EXPECT_EQ(game.exitCode, 1);
    EXPECT_EQ(game.err, "zeph: ZEPH_DATA=" + missing + ": not a folder to read the data from\n");
    const ProgramRun check = run(quoted(ZEPH_CHECK_PROGRAM) + " --data " + missing + " x.json");
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err,
              "zeph-check: --data " + missing + ": not a folder to read the data from\n");
    EXPECT_EQ(check.out, "");
}

// A game's own folder: assets/level.json names an image that is there (assets/red.png) and one
// that is not (assets/blue.png). An installed copy of the engine's checker beside a game's data
// that holds both images must not read that data.
class GameFolder {
public:
    GameFolder() {
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("zeph-cli-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        const fs::path picture = fs::path(ZEPH_SOURCE_DIR) / "assets/images/icon.png";
        fs::create_directories(root / "game/assets");
        fs::copy_file(picture, root / "game/assets/red.png");
        std::ofstream(root / "game/assets/level.json")
            << "{ \"type\": \"node\", \"children\": [\n"
               "  { \"type\": \"sprite\", \"sprite\": { \"texture\": \"assets/red.png\" } },\n"
               "  { \"type\": \"sprite\", \"sprite\": { \"texture\": \"assets/blue.png\" } } ] }\n";
        fs::create_directories(root / "prefix/bin");
        fs::create_directories(root / "prefix/share/zeph/assets");
        fs::copy_file(picture, root / "prefix/share/zeph/assets/red.png");
        fs::copy_file(picture, root / "prefix/share/zeph/assets/blue.png");
        fs::copy_file(ZEPH_ENGINE_CHECK_PROGRAM, root / "prefix/bin/zeph-check");
        fs::permissions(root / "prefix/bin/zeph-check", fs::perms::owner_exec,
                        fs::perm_options::add);
    }
    ~GameFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    fs::path root;
};

// The missing image's line, the scene file named `scene`.
std::string blueLine(const std::string& scene) {
    return scene +
           ":3:46: children[1].sprite.texture: cannot find image \"assets/blue.png\": No such "
           "file or directory\n";
}

TEST(ProgramDataTest, TheInstalledCheckerReadsTheGameFolderAndNamesFilesAsGiven) {
    GameFolder folder;
    const std::string checker = quoted((folder.root / "prefix/bin/zeph-check").string());
    struct Case {
        std::string arguments;
        std::string directory; // below the folder's root
        std::string scene;     // as the problem names it
    };
    const Case cases[] = {
        {"assets", "game", "assets/level.json"},
        {"assets/level.json", "game", "assets/level.json"},
        {"./assets/", "game", "./assets/level.json"},
        {"--data game game/assets", "", "game/assets/level.json"},
        {"--data game game/assets/level.json", "", "game/assets/level.json"},
        {"--data ../game ../game/assets/", "prefix", "../game/assets/level.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun result = run(checker + " " + c.arguments, folder.root / c.directory);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, blueLine(c.scene));
        EXPECT_EQ(result.err, "");
    }
    // Asked for, the installed data is read: both images are there.
    const ProgramRun asked =
        run(checker + " --data ../prefix/share/zeph assets/level.json", folder.root / "game");
    EXPECT_EQ(asked.exitCode, 0) << asked.out;
    EXPECT_EQ(asked.out, "");
}

// Each checker and viewer says in its --help (and so in its manual page) which node types it
// knows: the engine's tools the engine's alone, the game's tools the game's too.
TEST(ProgramDataTest, TheToolsNameTheNodeTypesTheyKnow) {
    struct Case {
        std::string program;
        bool game;
    };
    const Case cases[] = {{ZEPH_ENGINE_CHECK_PROGRAM, false},
                          {ZEPH_ENGINE_VIEW_PROGRAM, false},
                          {ZEPH_CHECK_PROGRAM, true},
                          {ZEPH_VIEW_PROGRAM, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ProgramRun result = run(quoted(c.program) + " --help");
        ASSERT_EQ(result.exitCode, 0);
        // The help's lines are wrapped: read it as one line.
        std::string help = result.out;
        std::replace(help.begin(), help.end(), '\n', ' ');
        EXPECT_NE(help.find("Node types it knows: the engine's \"node\","), std::string::npos)
            << help;
        EXPECT_NE(help.find("\"sprite\","), std::string::npos) << help;
        EXPECT_EQ(help.find("\"player\"") != std::string::npos, c.game) << help;
        EXPECT_EQ(help.find("a game's own types are unknown to it") != std::string::npos, !c.game)
            << help;
        EXPECT_EQ(help.find("/usr/share/zeph"), std::string::npos) << help;
    }
}

// Every program that opens a window, started without a display, says so in one line and ends
// with exit code 1 instead of the graphics library's abort. A headless replay needs no display.
TEST(ProgramDisplayTest, WithoutADisplayTheWindowedProgramsEndWithOneLine) {
    const std::string line = "cannot open a window: no display; is DISPLAY set?\n";
    const std::string scene =
        quoted(std::string(ZEPH_SOURCE_DIR) + "/tests/fixtures/check/clean.json");
    const std::string replay =
        quoted(std::string(ZEPH_SOURCE_DIR) + "/tests/fixtures/replays/pause.replay");
    const std::string data = " --data " + quoted(ZEPH_SOURCE_DIR);
    const std::string cases[] = {
        quoted(ZEPH_GAME_PROGRAM) + data,
        quoted(ZEPH_GAME_PROGRAM) + data + " --replay " + replay,
        quoted(ZEPH_VIEW_PROGRAM) + data + " " + scene,
        quoted(ZEPH_ENGINE_VIEW_PROGRAM) + data + " " + scene,
        // DISPLAY naming a display that nobody serves.
        "DISPLAY=:4711 " + quoted(ZEPH_GAME_PROGRAM) + data,
    };
    for (const std::string& command : cases) {
        SCOPED_TRACE(command);
        const ProgramRun result = run(command);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, line);
        EXPECT_EQ(result.out, "");
    }
    const ProgramRun headless = run("ALSOFT_DRIVERS=null " + quoted(ZEPH_GAME_PROGRAM) + data +
                                    " --replay " + replay + " --headless");
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
    EXPECT_EQ(headless.err.find("cannot open a window"), std::string::npos) << headless.err;
    EXPECT_EQ(headless.out.rfind("Score ", 0), 0u) << headless.out;
}

} // namespace
