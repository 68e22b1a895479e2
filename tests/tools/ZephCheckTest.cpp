// zeph-check on broken and clean scene files (run from the repository root, where the files
// name each other), the key table against the node registry, and the generated docs against
// the committed ones.
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "game/GameNodeTypes.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"
#include "tools/check/FormatDocs.h"
#include "tools/check/KeyTable.h"
#include "tools/check/SceneChecker.h"

#include <array>
#include <box2d/box2d.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zeph;
using namespace zeph::game;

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

// The game's node types are known to the checker once the game has registered them, as its
// zeph-check does before it starts.
class ZephCheckTest : public testing::TestWithParam<BrokenFile> {
protected:
    void SetUp() override { registerGameNodeTypes(); }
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
    BrokenFile{"clean_object.json", {}},
    BrokenFile{"unknown_key.json", {
      "tests/fixtures/check/unknown_key.json:4:18: children[0].type: unknown node type \"sprit\", did you mean \"sprite\"?",
      "tests/fixtures/check/unknown_key.json:7:10: children[1].postion: unknown key \"postion\", did you mean \"position\"?",
      "tests/fixtures/check/unknown_key.json:8:52: children[1].body.shapes[0].frction: unknown key \"frction\", did you mean \"friction\"?"}},
    BrokenFile{"wrong_type.json", {
      "tests/fixtures/check/wrong_type.json:3:16: despawn: should be a number, not a string",
      "tests/fixtures/check/wrong_type.json:4:15: active: should be a boolean, not a number",
      "tests/fixtures/check/wrong_type.json:5:17: position: should be a point [x, y] or {\"x\", \"y\"}, not a number",
      "tests/fixtures/check/wrong_type.json:6:24: text.size: should be a whole number, not 12.5",
      "tests/fixtures/check/wrong_type.json:6:47: text.color[1]: colour channel 300 is outside 0 to 255",
      "tests/fixtures/check/wrong_type.json:6:52: text.color[2]: should be a whole number from 0 to 255, not a string",
      "tests/fixtures/check/wrong_type.json:6:71: text.align: unknown value \"centre\", did you mean \"center\"?"}},
    BrokenFile{"cycle_a.json", {
      "tests/fixtures/check/cycle_b.json:3:35: children[0].childData: include cycle: \"tests/fixtures/check/cycle_a.json\" includes itself (tests/fixtures/check/cycle_a.json -> tests/fixtures/check/cycle_b.json -> tests/fixtures/check/cycle_a.json)"}},
    BrokenFile{"missing_files.json", {
      "tests/fixtures/check/missing_files.json:4:53: children[0].sprite.texture: cannot find image \"tests/fixtures/check/no_such.png\": No such file or directory",
      "tests/fixtures/check/missing_files.json:5:46: children[1].text.font: cannot find font \"tests/fixtures/check/no_such.ttf\": No such file or directory",
      "tests/fixtures/check/missing_files.json:6:23: children[2].childData: cannot include \"tests/fixtures/check/no_such.json\": No such file or directory",
      "tests/fixtures/check/missing_files.json:7:55: children[3].particleConfig: cannot load particle configuration \"tests/fixtures/check/no_such_particle.json\": No such file or directory",
      "tests/fixtures/check/missing_files.json:8:51: children[4].sprite.sheet: cannot find sprite sheet \"tests/fixtures/check/no_such_sheet.json\": No such file or directory",
      "tests/fixtures/check/missing_files.json:9:36: children[5].file: cannot find sound \"tests/fixtures/check/no_such.ogg\": No such file or directory",
      "tests/fixtures/check/missing_files.json:9:82: children[5].group: unknown value \"voices\", expected one of \"effects\", \"music\""}},
    BrokenFile{"bad_shapes.json", {
      "tests/fixtures/check/bad_shapes.json:5:10: body.shapes[0]: polygon has 2 usable points, needs at least 3",
      "tests/fixtures/check/bad_shapes.json:6:10: body.shapes[1]: polygon has 9 points, at most 8 are allowed",
      "tests/fixtures/check/bad_shapes.json:7:10: body.shapes[2]: polygon points enclose no area",
      "tests/fixtures/check/bad_shapes.json:8:10: body.shapes[3]: chain has 1 point, needs at least 2",
      "tests/fixtures/check/bad_shapes.json:9:10: body.shapes[4]: edge needs exactly 2 points, has 3",
      "tests/fixtures/check/bad_shapes.json:10:42: body.shapes[5].radius: should be above 0, not 0",
      "tests/fixtures/check/bad_shapes.json:11:38: body.shapes[6].width: number 1e+39 is out of range",
      "tests/fixtures/check/bad_shapes.json:12:10: body.shapes[7]: key 'origin' reaches beyond 100000 metres, shape skipped",
      "tests/fixtures/check/bad_shapes.json:13:10: body.shapes[8]: chain shape points 0 and 1 are too close together, shape skipped",
      "tests/fixtures/check/bad_shapes.json:14:21: body.shapes[9].type: unknown value \"triangle\", expected one of \"box\", \"polygon\", \"circle\", \"edge\", \"chain\"",
      "tests/fixtures/check/bad_shapes.json:15:10: body.shapes[10]: shape has no area but a density on a dynamic body"}},
    BrokenFile{"bad_level.json", {
      "tests/fixtures/check/bad_object.json:2:4: childData: \"childData\" at the root of an object file is not followed",
      "tests/fixtures/check/bad_object.json:4:15: energy: should be at least 0, not -5",
      "tests/fixtures/check/bad_object.json:5:123: sprite.animations.walk.frames[1]: frame 99 does not exist, the sheet has 10 cells",
      "tests/fixtures/check/bad_object.json:5:75: sprite.index: cell 40 does not exist, the sheet has 10 cells",
      "tests/fixtures/check/bad_level.json:4:14: objects[0][1]: object file \"tests/fixtures/check/bad_object.json\" is not valid (4 problems)",
      "tests/fixtures/check/bad_level.json:5:14: objects[1][1]: cannot find object file \"tests/fixtures/check/no_such_object.json\": No such file or directory",
      "tests/fixtures/check/bad_level.json:6:9: objects[2][0]: should be a number, not a string"}},
    BrokenFile{"not_json.json", {
      "tests/fixtures/check/not_json.json:4:1: (root): not valid JSON: Missing ',' or ']' in array declaration"}}
));
// clang-format on

// The checker judges shapes with the engine's own builder, so the two agree on which shapes of
// a dynamic body with density can be built. (The checker is stricter only about values the
// engine replaces by a default, and about sizes of 0.)
struct ShapeCase {
    const char* shape;
    bool buildable;
};

class ZephCheckShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ZephCheckShapeTest, ReportsExactlyTheShapesTheEngineSkips) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zeph_check_shape_" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(file);
        out << "{ \"type\": \"node\", \"body\": { \"shapes\": [ " << GetParam().shape << " ] } }";
    }
    World world(nullptr);
    int fixtures = 0;
    {
        StderrCapture capture;
        Node* node = loadNodeFile(&world, file.string());
        ASSERT_NE(node, nullptr);
        for (b2Fixture* f = node->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            ++fixtures;
        }
    }
    SceneChecker checker;
    checker.checkPath(file.string());
    std::filesystem::remove(file);
    EXPECT_EQ(fixtures, GetParam().buildable ? 1 : 0);
    EXPECT_EQ(checker.problems().empty(), GetParam().buildable)
        << (checker.problems().empty() ? "" : checker.problems().front().text());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shapes, ZephCheckShapeTest, testing::Values(
    ShapeCase{R"({ "type": "box", "width": 10, "height": 10, "density": 1 })", true},
    ShapeCase{R"({ "type": "polygon", "points": [[0, 0], [10, 0], [0, 10]], "density": 1 })", true},
    ShapeCase{R"({ "type": "polygon", "points": [[0, 0], [10, 0], [10, 0.1]] })", false},
    ShapeCase{R"({ "type": "polygon", "points": [[0, 0], [1, 0], [2, 0], [3, 0], [4, 1], [5, 2], [6, 3], [7, 4], [8, 5]] })", false},
    ShapeCase{R"({ "type": "polygon", "points": [[0, 0], [10, 0], [20, 0]] })", false},
    ShapeCase{R"({ "type": "polygon", "points": [[0, 0], [10, 0], "x"] })", false},
    ShapeCase{R"({ "type": "chain", "points": [[0, 0]] })", false},
    ShapeCase{R"({ "type": "chain", "points": [[0, 0], [0.1, 0], [50, 0]] })", false},
    ShapeCase{R"({ "type": "chain", "points": [[0, 0], [50, 0], [50, 50]] })", true},
    ShapeCase{R"({ "type": "edge", "points": [[0, 0], [1, 1], [2, 2]] })", false},
    ShapeCase{R"({ "type": "edge", "points": [[0, 0], [100, 0]], "next": { "x": 200 } })", true},
    ShapeCase{R"({ "type": "circle", "radius": -1 })", false},
    ShapeCase{R"({ "type": "circle", "radius": 20, "x": 1e10 })", false},
    ShapeCase{R"({ "type": "box", "width": 10, "origin": [1e9, 0] })", false},
    ShapeCase{R"({ "type": "box", "width": 0.01, "height": 0.01, "origin": [8000, 0], "density": 1 })", false},
    ShapeCase{R"({ "type": "triangle" })", false}
));
// clang-format on

TEST(ZephCheck, EveryShippedFileIsClean) {
    registerGameNodeTypes();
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
    for (const keytable::NodeTypeSpec* type : keytable::nodeTypes()) {
        EXPECT_NE(NodeFactory::find(type->name), nullptr) << type->name;
        for (const std::string& group : type->groups) {
            EXPECT_NE(keytable::findGroup(group), nullptr) << group;
        }
    }
    for (const char* name :
         {"node", "sprite", "text", "light", "button", "objectPlacer", "particlesystem", "sound",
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
    registerGameNodeTypes();
    const std::string docs = std::string(ZEPH_SOURCE_DIR) + "/docs/";
    EXPECT_EQ(readFile(docs + "scene-format.md"), formatReference());
    EXPECT_EQ(readFile(docs + "scene.schema.json"), formatSchema());
}

} // namespace
