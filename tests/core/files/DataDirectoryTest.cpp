// Where the programs find their data, on a real file system: the --data option, then the
// <NAME>_DATA variable, then ../share/<name> beside the executable's folder, then the working
// directory; and what command-line paths and saved files become once the program is inside it.
#include "engine/core/files/DataDirectory.h"

#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

using namespace zeph;
namespace fs = std::filesystem;

namespace {

// A temporary tree with a folder for each rule: option/, variable/, an installed prefix
// (prefix/bin holds the executable, prefix/share/zeph the data) and start/ (the working
// directory).
class DataTree {
public:
    DataTree() {
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("zeph-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        for (const char* folder :
             {"option", "variable", "prefix/bin", "prefix/share/zeph", "start/assets", "outside"}) {
            fs::create_directories(root / folder);
        }
        root = fs::canonical(root);
    }
    ~DataTree() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;

    fs::path operator/(const std::string& name) const { return root / name; }

    fs::path root;
};

// Sets (or unsets, for null) an environment variable while it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : variable(name) {
        if (const char* old = std::getenv(name)) {
            previous = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (previous) {
            ::setenv(variable.c_str(), previous->c_str(), 1);
        } else {
            ::unsetenv(variable.c_str());
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string variable;
    std::optional<std::string> previous;
};

struct Lookup {
    std::string name;
    bool option;
    bool variable;
    bool installed;
    DataDirectory::Source source;
    std::string found; // below the tree
};

class DataDirectoryOrderTest : public testing::TestWithParam<Lookup> {};

TEST_P(DataDirectoryOrderTest, TheFirstRuleThatIsGivenWins) {
    const Lookup& lookup = GetParam();
    DataTree tree;
    if (!lookup.installed) {
        fs::remove(tree / "prefix/share/zeph");
    }
    const std::string variable = (tree / "variable").string();
    DataDirectory data("zeph");
    StderrCapture errors;
    ASSERT_TRUE(data.find(lookup.option ? (tree / "option").string() : "",
                          lookup.variable ? variable.c_str() : nullptr, tree / "prefix/bin/zeph",
                          tree / "start"));
    EXPECT_EQ(data.source(), lookup.source);
    EXPECT_EQ(data.path(), tree / lookup.found);
    EXPECT_EQ(data.startDirectory(), tree / "start");
    EXPECT_EQ(errors.text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DataDirectoryOrderTest,
    testing::Values(Lookup{"OptionBeforeAll", true, true, true, DataDirectory::Source::option,
                           "option"},
                    Lookup{"VariableBeforeInstalled", false, true, true,
                           DataDirectory::Source::environment, "variable"},
                    Lookup{"InstalledBeforeWorkingDirectory", false, false, true,
                           DataDirectory::Source::installed, "prefix/share/zeph"},
                    Lookup{"WorkingDirectoryLast", false, false, false,
                           DataDirectory::Source::workingDirectory, "start"},
                    Lookup{"OptionWithoutInstalled", true, false, false,
                           DataDirectory::Source::option, "option"}),
    [](const testing::TestParamInfo<Lookup>& info) { return info.param.name; });

// The tools work on the folder they are started in: an installed game's data beside them is
// read only when --data or the variable names it.
TEST(DataDirectoryTest, ToolsPassOverTheInstalledFolder) {
    DataTree tree;
    const std::string variable = (tree / "variable").string();
    struct Case {
        bool option;
        bool variable;
        DataDirectory::Source source;
        std::string found;
    };
    const Case cases[] = {
        {false, false, DataDirectory::Source::workingDirectory, "start"},
        {false, true, DataDirectory::Source::environment, "variable"},
        {true, false, DataDirectory::Source::option, "option"},
    };
    for (const Case& c : cases) {
        DataDirectory data("zeph", "zeph-check");
        data.ignoreInstalledFolder();
        ASSERT_TRUE(data.find(c.option ? (tree / "option").string() : "",
                              c.variable ? variable.c_str() : nullptr,
                              tree / "prefix/bin/zeph-check", tree / "start"));
        EXPECT_EQ(data.source(), c.source) << c.found;
        EXPECT_EQ(data.path(), tree / c.found);
    }
    DataDirectory tool("zeph", "zeph-check");
    tool.ignoreInstalledFolder();
    EXPECT_EQ(tool.lookupHelp().find("share"), std::string::npos) << tool.lookupHelp();
}

TEST(DataDirectoryTest, RelativeOptionAndVariableAreTakenFromTheStartDirectory) {
    DataTree tree;
    DataDirectory data("zeph");
    ASSERT_TRUE(data.find("../option", nullptr, "", tree / "start"));
    EXPECT_EQ(data.path(), tree / "option");
    ASSERT_TRUE(data.find("", "../variable", "", tree / "start"));
    EXPECT_EQ(data.path(), tree / "variable");
}

TEST(DataDirectoryTest, AnEmptyVariableCountsAsUnset) {
    DataTree tree;
    DataDirectory data("zeph");
    ASSERT_TRUE(data.find("", "", tree / "prefix/bin/zeph", tree / "start"));
    EXPECT_EQ(data.source(), DataDirectory::Source::installed);
}

TEST(DataDirectoryTest, AnUnknownExecutableLeavesTheWorkingDirectory) {
    DataTree tree;
    DataDirectory data("zeph");
    ASSERT_TRUE(data.find("", nullptr, "", tree / "start"));
    EXPECT_EQ(data.source(), DataDirectory::Source::workingDirectory);
}

struct Wrong {
    bool option;
    std::string value;
    std::string line; // after the tree's path
};

class DataDirectoryWrongTest : public testing::TestWithParam<Wrong> {};

// A folder asked for by name that is not there is an error, never passed over for the next
// rule: the program would otherwise read other data than the user meant.
TEST_P(DataDirectoryWrongTest, AGivenPathThatIsNoFolderFailsWithOneLine) {
    DataTree tree;
    const std::string file = (tree / "outside/file").string();
    std::ofstream(file) << "{}";
    const std::string value = GetParam().value == "file" ? file : (tree / "missing").string();
    DataDirectory data("zeph");
    StderrCapture errors;
    EXPECT_FALSE(data.find(GetParam().option ? value : "",
                           GetParam().option ? nullptr : value.c_str(), tree / "prefix/bin/zeph",
                           tree / "start"));
    EXPECT_EQ(errors.text(),
              "zeph: " + GetParam().line + value + ": not a folder to read the data from\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, DataDirectoryWrongTest,
                         testing::Values(Wrong{true, "missing", "--data "},
                                         Wrong{true, "file", "--data "},
                                         Wrong{false, "missing", "ZEPH_DATA="},
                                         Wrong{false, "file", "ZEPH_DATA="}));

TEST(DataDirectoryTest, NamesComeFromTheDataName) {
    EXPECT_EQ(DataDirectory("zeph").variableName(), "ZEPH_DATA");
    EXPECT_EQ(DataDirectory("my-game").variableName(), "MY_GAME_DATA");
    EXPECT_EQ(DataDirectory("mygame").installedPath("/opt/x/bin/mygame"), "/opt/x/share/mygame");
    EXPECT_EQ(toolDataName("zeph-check"), "zeph");
    EXPECT_EQ(toolDataName("my-game-view"), "my-game");
    EXPECT_EQ(toolDataName("zeph"), "zeph");
    EXPECT_EQ(toolDataName("-check"), "-check");
}

// Inside the data directory, a path named on the command line still means what the user meant
// where the program was started; saved files go where the user started it.
TEST(DataDirectoryTest, EnteringMakesItTheWorkingDirectoryAndKeepsCommandLinePaths) {
    DataTree tree;
    WorkingDirectory started(tree / "start");
    DataDirectory data("zeph");
    ASSERT_TRUE(data.find((tree / "prefix/share/zeph").string(), nullptr, "", tree / "start"));
    ASSERT_TRUE(data.enter());
    EXPECT_EQ(fs::current_path(), tree / "prefix/share/zeph");
    EXPECT_EQ(data.argument("assets/level.json"), (tree / "start/assets/level.json").string());
    EXPECT_EQ(data.argument("../prefix/share/zeph/assets/a.json"), "assets/a.json");
    EXPECT_EQ(data.argument("../prefix/share/zeph"), ".");
    EXPECT_EQ(data.argument("/etc/x.json"), "/etc/x.json");
    EXPECT_EQ(data.outputFolder(), (tree / "start").string());
}

TEST(DataDirectoryTest, TheWorkingDirectoryAsDataChangesNothing) {
    DataTree tree;
    WorkingDirectory started(tree / "start");
    DataDirectory data("zeph");
    ASSERT_TRUE(data.find("", nullptr, "", fs::current_path()));
    ASSERT_TRUE(data.enter());
    EXPECT_EQ(fs::current_path(), tree / "start");
    EXPECT_EQ(data.argument("assets/level.json"), "assets/level.json");
    EXPECT_EQ(data.argument("../outside/a.json"), "../outside/a.json");
    EXPECT_EQ(data.outputFolder(), "");
}

TEST(DataDirectoryTest, TheProcessLookupReadsTheOptionTheVariableAndTheWorkingDirectory) {
    DataTree tree;
    WorkingDirectory started(tree / "start");
    ScopedVariable unset("ZEPH_DATA", nullptr);
    DataDirectory data("zeph");
    ASSERT_TRUE(data.find());
    // The test program has no ../share/zeph beside its folder.
    EXPECT_EQ(data.source(), DataDirectory::Source::workingDirectory);
    EXPECT_EQ(data.path(), tree / "start");
    ScopedVariable set("ZEPH_DATA", (tree / "variable").c_str());
    ASSERT_TRUE(data.find());
    EXPECT_EQ(data.path(), tree / "variable");
}

} // namespace
