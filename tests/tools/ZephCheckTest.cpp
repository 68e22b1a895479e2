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

#include <algorithm>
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

// The path is relative, so the tests that use it also hold a WorkingDirectory at the source root.
// The expected messages below spell out this same prefix, so moving the fixtures means changing
// those lines too.
const std::string dir = "tests/fixtures/check/";

// Runs the checker inside the test process. One SceneChecker takes all the paths, so their
// problems end up in a single list, which is turned to text in the checker's own order. Callers
// compare the result with ==, so a changed order fails as surely as a missing line.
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

// The outcome of one run of the program. The default exit code of -1 stays in place when the pipe
// cannot be opened, and it equals none of the codes the tests expect (0, 1 and 2).
struct ProgramRun {
    std::string output;
    int exitCode = -1;
};

// The real program, with its standard output.
ProgramRun runCheck(const std::string& arguments) {
    ProgramRun run;
    // The arguments go to the shell unquoted, so an empty string starts the program with no
    // argument at all. The redirection adds standard error to the captured text, so a stray
    // message there also breaks a comparison with the expected output.
    const std::string command = std::string(ZEPH_CHECK_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    // fgets stores at most 4095 characters and a terminator at a time. A longer line arrives in
    // pieces, which the appending joins again, so no message is cut. The loop runs until the
    // program closes its end of the pipe.
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        run.output += buffer.data();
    }
    // pclose waits for the process to end and hands back its wait status, so it has to come after
    // the reading and be called once.
    const int status = pclose(pipe);
    // The wait status is not the exit code itself: WEXITSTATUS has a meaning just when WIFEXITED
    // holds. For an end of another kind, such as by a signal, the result is -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Reads the whole file unchanged; binary mode keeps line ends as they are on disk. A file that
// cannot be opened gives an empty string instead of an error, so the comparison in the docs test
// fails and does not stop the run.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One fixture file and the full list of lines it must produce. An empty list says that the file
// must pass without even a warning.
struct BrokenFile {
    std::string file;
    // In reporting order, written as "file:line:column: place: message", with "warning: " before
    // the place when it is no error. The file named can be another than the one checked:
    // bad_level.json leads to four lines about bad_object.json, which it includes.
    std::vector<std::string> expected;
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const BrokenFile& broken, std::ostream* os) {
    *os << broken.file;
}

// The game's node types are known to the checker once the game has registered them, as its
// zeph-check does before it starts.
class ZephCheckTest : public testing::TestWithParam<BrokenFile> {
protected:
    // GoogleTest calls this before each parameter's test, so registerGameNodeTypes runs many times
    // in one process and has to bear being repeated.
    void SetUp() override { registerGameNodeTypes(); }
    // As a member it is built before SetUp and lives until the test body is over, so the relative
    // paths hold for the checker in this process as well as for the program started from it, which
    // inherits the working directory.
    WorkingDirectory root{ZEPH_SOURCE_DIR};
};

// Checks the same file twice, through SceneChecker directly and through the real program, against
// one list. A difference between the two ways, such as a line the program adds or leaves out,
// shows up as a failure of the second half alone.
TEST_P(ZephCheckTest, ReportsEveryProblemWithItsPlace) {
    const BrokenFile& broken = GetParam();
    EXPECT_EQ(checkLines({dir + broken.file}), broken.expected);
    const ProgramRun run = runCheck(dir + broken.file);
    std::string expectedOutput;
    for (const std::string& line : broken.expected) {
        expectedOutput += line + "\n";
    }
    // The whole output is compared, so the program may print nothing besides the problems: no
    // heading, no summary and no message on standard error. A clean file must give an empty
    // output.
    EXPECT_EQ(run.output, expectedOutput);
    // Warnings alone leave the exit code at 0.
    const bool errors =
        std::any_of(broken.expected.begin(), broken.expected.end(), [](const std::string& line) {
            // A line without this mark counts as an error. designer_colours.json has three errors
            // and one warning, so 1 is expected, while the five lines of warnings_only.json all
            // carry the mark and give 0. For an empty list any_of is false, which also gives 0.
            return line.find(": warning: ") == std::string::npos;
        });
    EXPECT_EQ(run.exitCode, errors ? 1 : 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fixtures, ZephCheckTest, testing::Values(
    BrokenFile{"clean.json", {}},
    BrokenFile{"clean_object.json", {}},
    BrokenFile{"unknown_key.json", {
      "tests/fixtures/check/unknown_key.json:4:18: children[0].type: unknown node type \"sprit\", did you mean \"sprite\"? (the types are \"node\", \"sprite\", \"text\", \"light\", \"button\", \"particlesystem\", \"sound\", \"objectPlacer\", \"scrollingbg\", \"player\", \"object\", \"animal\", \"bar\", \"powerup\", \"feedback\", \"edgemarker\")",
      "tests/fixtures/check/unknown_key.json:7:10: children[1].postion: unknown key \"postion\", did you mean \"position\"?",
      "tests/fixtures/check/unknown_key.json:8:52: children[1].body.shapes[0].frction: unknown key \"frction\", did you mean \"friction\"?"}},
    BrokenFile{"wrong_type.json", {
      "tests/fixtures/check/wrong_type.json:3:16: despawn: should be a number, not a string",
      "tests/fixtures/check/wrong_type.json:4:15: active: should be a boolean, not a number",
      "tests/fixtures/check/wrong_type.json:5:17: position: should be a point [x, y] or {\"x\", \"y\"}, not a number",
      "tests/fixtures/check/wrong_type.json:6:24: text.size: should be a whole number, not 12.5",
      "tests/fixtures/check/wrong_type.json:6:47: text.color[1]: colour channel 300 is outside 0 to 255",
      "tests/fixtures/check/wrong_type.json:6:52: text.color[2]: should be a whole number from 0 to 255, not a string",
      "tests/fixtures/check/wrong_type.json:6:71: text.align: unknown alignment \"centre\" (the text stays left-aligned), did you mean \"center\"?"}},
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
      "tests/fixtures/check/bad_shapes.json:14:21: body.shapes[9].type: unknown shape type \"triangle\" (the engine skips the shape), expected one of \"box\", \"polygon\", \"circle\", \"edge\", \"chain\"",
      "tests/fixtures/check/bad_shapes.json:15:10: body.shapes[10]: shape has no area but a density on a dynamic body"}},
    BrokenFile{"bad_level.json", {
      "tests/fixtures/check/bad_object.json:2:4: childData: \"childData\" at the root of an object file is not followed",
      "tests/fixtures/check/bad_object.json:4:15: energy: should be at least 0, not -5",
      "tests/fixtures/check/bad_object.json:5:75: sprite.index: cell 40 does not exist, the sheet has 10 cells",
      "tests/fixtures/check/bad_object.json:5:123: sprite.animations.walk.frames[1]: frame 99 does not exist, the sheet has 10 cells",
      "tests/fixtures/check/bad_level.json:4:14: objects[0][1]: object file \"tests/fixtures/check/bad_object.json\" is not valid (4 problems)",
      "tests/fixtures/check/bad_level.json:5:14: objects[1][1]: cannot find object file \"tests/fixtures/check/no_such_object.json\": No such file or directory",
      "tests/fixtures/check/bad_level.json:6:9: objects[2][0]: should be a number, not a string"}},
    BrokenFile{"not_json.json", {
      "tests/fixtures/check/not_json.json:4:1: (root): not valid JSON: Missing ',' or ']' in array declaration"}},
    BrokenFile{"missing_comma.json", {
      "tests/fixtures/check/missing_comma.json:14:10: (root): not valid JSON: Missing ',' or '}' in object declaration (line 13 may lack a comma at its end)"}},
    BrokenFile{"designer_colours.json", {
      "tests/fixtures/check/designer_colours.json:5:47: children[0].text.color: colour looks written from 0 to 1, but its channels are whole numbers from 0 to 255: the engine reads [ 1, 0, 0 ], nearly black or transparent; for the colour meant write [ 255, 128, 0 ]",
      "tests/fixtures/check/designer_colours.json:6:47: warning: children[1].text.color: colour looks written from 0 to 1, but its channels are whole numbers from 0 to 255: the engine reads [ 1, 1, 1 ], nearly black or transparent; for the colour meant write [ 255, 255, 255 ]",
      "tests/fixtures/check/designer_colours.json:7:37: children[2].color: colour looks written from 0 to 1, but its channels are whole numbers from 0 to 255: the engine reads [ 0, 0, 1, 1 ], nearly black or transparent; for the colour meant write [ 0, 204, 255, 255 ]",
      "tests/fixtures/check/designer_colours.json:8:49: children[3].text.color[0]: colour channel 0.5 is not a whole number: channels are whole numbers from 0 to 255"}},
    BrokenFile{"letter_case.json", {
      "tests/fixtures/check/letter_case.json:5:53: children[0].sprite.texture: cannot find image \"tests/fixtures/Buttons/Button.png\": No such file or directory; there is \"tests/fixtures/buttons/button.png\", whose name differs only in letter case",
      "tests/fixtures/check/letter_case.json:6:23: children[1].childData: cannot include \"tests/fixtures/check/Clean_Object.json\": No such file or directory; there is \"tests/fixtures/check/clean_object.json\", whose name differs only in letter case",
      "tests/fixtures/check/letter_case.json:7:53: children[2].sprite.texture: cannot find image \"tests/fixtures/buttons/nothing_like_it.png\": No such file or directory"}},
    BrokenFile{"despawning_particles.json", {
      "tests/fixtures/check/despawning_particles.json:6:28: warning: children[0].particleConfig: the particles run out (\"despawn\" in their description) and leave the pool for good: this continuous system emits its pool once and then never again; take \"despawn\" out, or make it a \"burst\"",
      "tests/fixtures/check/despawning_particles.json:11:55: warning: children[2].particleConfig: the particles run out (\"despawn\" in their description) and leave the pool for good: this continuous system emits its pool once and then never again; take \"despawn\" out, or make it a \"burst\""}},
    BrokenFile{"shape_keys.json", {
      "tests/fixtures/check/shape_keys.json:7:10: body.shapes[0]: polygon has 2 usable points, needs at least 3",
      "tests/fixtures/check/shape_keys.json:7:32: body.shapes[0].frition: unknown key \"frition\", did you mean \"friction\"?",
      "tests/fixtures/check/shape_keys.json:8:10: body.shapes[1]: edge needs exactly 2 points, has 3",
      "tests/fixtures/check/shape_keys.json:8:29: body.shapes[1].nxt: unknown key \"nxt\", did you mean \"next\"?"}},
    BrokenFile{"wrong_kind_of_file.json", {
      "tests/fixtures/check/wrong_kind_of_file.json:3:23: children[0].childData: included file \"tests/fixtures/check/sheet.json\" is a sprite sheet, not a node description (name it in \"sprite\": { \"sheet\": \"tests/fixtures/check/sheet.json\" })",
      "tests/fixtures/check/wrong_kind_of_file.json:4:23: children[1].childData: included file \"tests/fixtures/check/clean.json\" is a scene file, not a node description",
      "tests/fixtures/check/wrong_kind_of_file.json:5:51: children[2].sprite.sheet: sprite sheet \"tests/fixtures/check/clean_object.json\" is a node description, not a sprite sheet",
      "tests/fixtures/check/wrong_kind_of_file.json:6:55: children[3].particleConfig: particle configuration \"tests/fixtures/check/sheet.json\" is a sprite sheet, not a node description"}},
    BrokenFile{"unknown_type.json", {
      "tests/fixtures/check/unknown_type.json:3:18: children[0].type: unknown node type \"particles\", did you mean \"particlesystem\"? (the types are \"node\", \"sprite\", \"text\", \"light\", \"button\", \"particlesystem\", \"sound\", \"objectPlacer\", \"scrollingbg\", \"player\", \"object\", \"animal\", \"bar\", \"powerup\", \"feedback\", \"edgemarker\")",
      "tests/fixtures/check/unknown_type.json:4:18: children[1].type: unknown node type \"zzzz\" (the types are \"node\", \"sprite\", \"text\", \"light\", \"button\", \"particlesystem\", \"sound\", \"objectPlacer\", \"scrollingbg\", \"player\", \"object\", \"animal\", \"bar\", \"powerup\", \"feedback\", \"edgemarker\")"}},
    BrokenFile{"sprite_animation.json", {
      "tests/fixtures/check/sprite_animation.json:8:27: children[0].sprite.animation: animation \"walk\" is not among the sprite's animations \"idle\", \"walking\", did you mean \"walking\"?",
      "tests/fixtures/check/sprite_animation.json:17:19: warning: children[3].type: the button has no \"hover\" animation: the engine reports it whenever the button changes state",
      "tests/fixtures/check/animated_base.json:6:21: sprite.animation: animation \"fly\" is not among the sprite's animations \"jump\""}},
    BrokenFile{"text_and_particles.json", {
      "tests/fixtures/check/text_and_particles.json:3:86: children[0].text.size: should be at most 1000, not 5000",
      "tests/fixtures/check/text_and_particles.json:4:55: children[1].particleConfig: the particle configuration has no \"body\": the system makes no particles (\"Particle doesnt have a body.\")",
      "tests/fixtures/check/text_and_particles.json:5:55: children[2].particleConfig: the particle configuration has no \"body\": the system makes no particles (\"Particle doesnt have a body.\")"}},
    BrokenFile{"duplicate_keys.json", {
      "tests/fixtures/check/duplicate_keys.json:5:100: children[0].text.size: key \"size\" is given twice in one object (first at 5:60); only this last value is used",
      "tests/fixtures/check/duplicate_keys.json:5:115: children[0].position: key \"position\" is given twice in one object (first at 5:26); only this last value is used",
      "tests/fixtures/check/duplicate_keys.json:9:4: size: key \"size\" is given twice in one object (first at 3:4); only this last value is used"}},
    BrokenFile{"body_and_joint_types.json", {
      "tests/fixtures/check/body_and_joint_types.json:8:22: children[0].body.type: unknown body type \"Dynamic\" (the engine makes the body static), did you mean \"dynamic\"?",
      "tests/fixtures/check/body_and_joint_types.json:9:34: children[0].body.joint.type: unknown joint type \"hinge\" (the engine makes no joint), expected one of \"revolute\", \"distance\", \"weld\""}},
    BrokenFile{"light_in_body.json", {
      "tests/fixtures/check/light_in_body.json:10:58: warning: children[0].children[0].position: the light is inside a body whose node has \"opaque\": false, which hides it (\"opaque\": true, the default, lets light through)",
      "tests/fixtures/check/light_in_body.json:18:40: warning: children[2].position: the light is inside a body whose node has \"opaque\": false, which hides it (\"opaque\": true, the default, lets light through)"}},
    BrokenFile{"warnings_only.json", {
      "tests/fixtures/check/warnings_only.json:3:28: warning: light.ambient: one number n makes the ambient colour (0, 0, n, 0), here (0, 0, 100, 0), a dim blue; for a grey write [ 100, 100, 100 ]",
      "tests/fixtures/check/warnings_only.json:5:44: warning: children[0].openingAngle: opening angle 720 is more than a full circle; the light uses 360",
      "tests/fixtures/check/warnings_only.json:6:38: warning: children[1].radius: radius 10 with an opening angle of 90 gives fewer than 2 rim vertices (one per 20 pixels of arc): the light draws nothing",
      "tests/fixtures/check/warnings_only.json:7:38: warning: children[2].radius: radius 100000 would need 31415 rim vertices; the light uses 4096, so its rim is coarser",
      "tests/fixtures/check/warnings_only.json:10:21: warning: children[3].opaque: \"opaque\": true (the default) lets light pass through this body; write false to make it cast shadows"}}
));
// clang-format on

// The checker judges shapes with the engine's own builder, so the two agree on which shapes of
// a dynamic body with density can be built. (The checker is stricter only about values the
// engine replaces by a default, and about sizes of 0.)
struct ShapeCase {
    // The JSON text of a single shape, put into the node description as it stands. The raw string
    // literals in the table spare it the escaped quotes.
    const char* shape;
    // True means that the engine makes a fixture of the shape and the checker stays silent; false
    // means that the engine makes none and the checker reports something. There is no value for a
    // case where the two differ.
    bool buildable;
};

// Needs no WorkingDirectory, unlike ZephCheckTest, because the test writes its own file to the
// temporary directory and passes that full path to both the engine and the checker.
class ZephCheckShapeTest : public testing::TestWithParam<ShapeCase> {};

// Sends one file through the engine's loader and then through the checker, and holds both verdicts
// against the same flag. Changing the rules for shapes on one side alone makes this test fail.
TEST_P(ZephCheckShapeTest, ReportsExactlyTheShapesTheEngineSkips) {
    // The process id keeps test processes that run at the same time from writing to one another's
    // file. Within a process the cases run one after another, so they can share the name.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zeph_check_shape_" + std::to_string(getpid()) + ".json");
    {
        // The stream lives in a block of its own so that it is flushed and closed before the file
        // is read; otherwise the loader could find it empty or cut short.
        std::ofstream out(file);
        // The shape is the only one in its node, so the body ends up with one fixture or none. The
        // shape's own JSON decides about density; the wrapper adds no keys to it.
        out << "{ \"type\": \"node\", \"body\": { \"shapes\": [ " << GetParam().shape << " ] } }";
    }
    World world(nullptr);
    // Declared outside the capture's block because the count is compared after that block has
    // ended.
    int fixtures = 0;
    {
        // The capture covers just the loading and counting, where the engine may report a skipped
        // shape. It ends with the block, before the checker runs and before the expectations are
        // evaluated.
        StderrCapture capture;
        Node* node = loadNodeFile(&world, file.string());
        // An assertion and not an expectation, because it leaves the test at once: the loop below
        // reads node->body and would crash on a null node.
        ASSERT_NE(node, nullptr);
        // Box2D keeps a body's fixtures in a linked list that ends in null. A chain is one fixture
        // however many links it has, so the three-point chain in the table counts as 1 and not as
        // 2.
        for (b2Fixture* f = node->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            ++fixtures;
        }
    }
    SceneChecker checker;
    checker.checkPath(file.string());
    // Removed after the engine and the checker have both read it, and before the expectations,
    // which work on values in memory.
    std::filesystem::remove(file);
    EXPECT_EQ(fixtures, GetParam().buildable ? 1 : 0);
    // This works in both directions: a shape the engine builds must raise no problem, and a shape
    // it skips must raise at least one. Warnings are in problems() too, so a buildable shape may
    // not cause one either. The message asks for front() just when the list has entries, as
    // front() on an empty vector is undefined.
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
    // Needed for the check in this process, where the game's types would otherwise be unknown; the
    // program started further down does its own registering.
    registerGameNodeTypes();
    WorkingDirectory root{ZEPH_SOURCE_DIR};
    // The argument is a directory here, not a file. Comparing with an empty list means that a
    // warning in a shipped file fails the test as well.
    EXPECT_EQ(checkLines({"assets"}), std::vector<std::string>{});
    const ProgramRun run = runCheck("assets/");
    // The exit code below cannot stand in for this line: warnings alone leave it at 0, so the
    // empty output is what proves there were none.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(ZephCheck, MissingPathIsReportedAndFails) {
    WorkingDirectory root{ZEPH_SOURCE_DIR};
    // A file that cannot be read has no position of its own, so the problem is placed at 1:1 and
    // at "(root)", the same place name that broken JSON gets. The system's reason ends the
    // message.
    EXPECT_EQ(checkLines({dir + "absent.json"}),
              std::vector<std::string>{dir + "absent.json:1:1: (root): cannot read file: No such "
                                             "file or directory"});
    // Called without any path, the program ends with 2, which a script can tell from the 1 it
    // gives for errors found in files.
    EXPECT_EQ(runCheck("").exitCode, 2);
}

// Compares in two directions. The first loop goes from the key table to the factory and to the
// groups; the second goes from names written out here back to the key table.
TEST(ZephCheck, KeyTableNamesEveryRegisteredNodeType) {
    registerGameNodeTypes();
    for (const keytable::NodeTypeSpec* type : keytable::nodeTypes()) {
        // A type that is described in the table but cannot be found in the factory would pass the
        // checker and then fail to load, so each table entry has to have its counterpart.
        EXPECT_NE(NodeFactory::find(type->name), nullptr) << type->name;
        for (const std::string& group : type->groups) {
            // The groups are named by text, so a misspelt name would compile; looking each one up
            // here catches it.
            EXPECT_NE(keytable::findGroup(group), nullptr) << group;
        }
    }
    // This list is kept by hand, so a new node type is covered once its name is added here. The
    // same names stand in the expected messages for unknown_key.json and unknown_type.json, which
    // then need the new name too.
    for (const char* name : {"node", "sprite", "text", "light", "button", "objectPlacer",
                             "particlesystem", "sound", "scrollingbg", "player", "object", "animal",
                             "bar", "powerup", "feedback", "edgemarker"}) {
        EXPECT_NE(keytable::findNodeType(name), nullptr) << name;
    }
}

TEST(ZephCheck, SuggestsTheNearestName) {
    // One letter is missing from "frction", so "friction" is nearer than the other two candidates.
    EXPECT_EQ(nearestName("frction", {"density", "friction", "restitution"}), "friction");
    // The names differ in the case of one letter, which has to count as near enough for a
    // suggestion.
    EXPECT_EQ(nearestName("Position", {"position", "rotation"}), "position");
    // With nothing near, the result is an empty string and not the least bad candidate. Likewise
    // the unknown type "zzzz" in the fixture table gets no "did you mean".
    EXPECT_EQ(nearestName("zzz", {"position", "rotation"}), "");
    // Three single-letter steps: k becomes s, e becomes i, and a g is added at the end.
    EXPECT_EQ(editDistance("kitten", "sitting"), 3u);
}

// The committed files must match the generated text byte for byte, so a change to what the two
// generators write has to be committed together with freshly written files.
TEST(ZephCheck, CommittedDocsAreTheGeneratedOnes) {
    registerGameNodeTypes();
    // Built from the source directory, so this test does not depend on the working directory.
    const std::string docs = std::string(ZEPH_SOURCE_DIR) + "/docs/";
    EXPECT_EQ(readFile(docs + "scene-format.md"), formatReference());
    EXPECT_EQ(readFile(docs + "scene.schema.json"), formatSchema());
}

} // namespace
