// zeph-check on broken and clean scene files (run from the repository root, where the files
// name each other), the key table against the node registry, and the generated docs against
// the committed ones.
#include "engine/scene/NodeFactory.h"
#include "game/GameNodeTypes.h"
#include "support/WorkingDirectory.h"
#include "tools/check/FormatDocs.h"
#include "tools/check/KeyTable.h"
#include "tools/check/SceneChecker.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string dir = "tests/fixtures/check/";

std::vector<std::string> checkLines(const std::vector<std::string>& paths) {
    SceneChecker checker;
    for (const std::string& path : paths) {
        checker.checkPath(path);
    }
    std::vector<std::string> lines;
    for (const CheckProblem& problem : checker.problems()) {
        lines.push_back(problem.text());
    }
    return lines;
}

struct ProgramRun {
    std::string output;
    int exitCode = -1;
};

// The real program, with its standard output.
ProgramRun runCheck(const std::string& arguments) {
    ProgramRun run;
    const std::string command = std::string(ZEPH_CHECK_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        run.output += buffer.data();
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct BrokenFile {
    std::string file;
    std::vector<std::string> expected;
};

class ZephCheckTest : public testing::TestWithParam<BrokenFile> {
protected:
    WorkingDirectory root{ZEPH_SOURCE_DIR};
};

TEST_P(ZephCheckTest, ReportsEveryProblemWithItsPlace) {
    const BrokenFile& broken = GetParam();
    EXPECT_EQ(checkLines({dir + broken.file}), broken.expected);
    const ProgramRun run = runCheck(dir + broken.file);
    std::string expectedOutput;
    for (const std::string& line : broken.expected) {
        expectedOutput += line + "\n";
    }
    EXPECT_EQ(run.output, expectedOutput);
    EXPECT_EQ(run.exitCode, broken.expected.empty() ? 0 : 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fixtures, ZephCheckTest, testing::Values(
    BrokenFile{"clean.json", {}},
    BrokenFile{"clean_object.json", {}}
));
// clang-format on

TEST(ZephCheck, EveryShippedFileIsClean) {
    WorkingDirectory root{ZEPH_SOURCE_DIR};
    EXPECT_EQ(checkLines({"assets"}), std::vector<std::string>{});
    const ProgramRun run = runCheck("assets/");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(ZephCheck, MissingPathIsReportedAndFails) {
    WorkingDirectory root{ZEPH_SOURCE_DIR};
    EXPECT_EQ(checkLines({dir + "absent.json"}),
              std::vector<std::string>{dir + "absent.json:1:1: (root): cannot read file: No such "
                                             "file or directory"});
    EXPECT_EQ(runCheck("").exitCode, 2);
}

TEST(ZephCheck, KeyTableNamesEveryRegisteredNodeType) {
    registerGameNodeTypes();
    for (const keytable::NodeTypeSpec& type : keytable::nodeTypes()) {
        EXPECT_NE(NodeFactory::find(type.name), nullptr) << type.name;
        for (const std::string& group : type.groups) {
            EXPECT_NE(keytable::findGroup(group), nullptr) << group;
        }
    }
    for (const char* name :
         {"node", "sprite", "text", "light", "button", "objectPlacer", "particlesystem",
          "scrollingbg", "player", "object", "animal", "bar", "powerup"}) {
        EXPECT_NE(keytable::findNodeType(name), nullptr) << name;
    }
}

TEST(ZephCheck, SuggestsTheNearestName) {
    EXPECT_EQ(nearestName("frction", {"density", "friction", "restitution"}), "friction");
    EXPECT_EQ(nearestName("Position", {"position", "rotation"}), "position");
    EXPECT_EQ(nearestName("zzz", {"position", "rotation"}), "");
    EXPECT_EQ(editDistance("kitten", "sitting"), 3u);
}

TEST(ZephCheck, CommittedDocsAreTheGeneratedOnes) {
    const std::string docs = std::string(ZEPH_SOURCE_DIR) + "/docs/";
    EXPECT_EQ(readFile(docs + "scene-format.md"), formatReference());
    EXPECT_EQ(readFile(docs + "scene.schema.json"), formatSchema());
}

} // namespace
