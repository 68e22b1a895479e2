// A game's own node type and scene root, registered once with their keys, as the factory, the
// checker, the generated reference and schema, and the viewer's loader see them. Registrations
// last for the whole process, so each test registers in a child process of its own (a death
// test that must exit 0) and leaves the registry of the other tests untouched.
#include "engine/core/SceneTypes.h"
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeTypeCatalogue.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "tools/check/FormatDocs.h"
#include "tools/check/KeyTable.h"
#include "tools/check/SceneChecker.h"
#include "tools/view/SceneViewer.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace zeph;

namespace {

using zeph::KeyGroup;
using zeph::NodeTypeSpec;
using zeph::Range;
using zeph::ValueKind;

// Runs `body` in a child process; the test fails unless it returns no complaint. A complaint is
// printed on the child's standard error, which gtest shows.
void expectInChild(const std::function<std::string()>& body) {
    // The body is a function of its own, so its locals, such as temporary folders, are destroyed
    // before std::exit, which would skip them. The empty pattern accepts any error output, so the
    // exit code alone decides.
    EXPECT_EXIT(
        {
            const std::string complaint = body();
            std::cerr << complaint;
            std::exit(complaint.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A node type of a game: a gadget with a positive "charge" in volts.
class Gadget : public Node {
public:
    explicit Gadget(World* world) : Node(world) {}
    // A number for the tests to compare with, which shows that a node really came from this class.
    NodeType getType() const override { return static_cast<NodeType>(42); }
};

// The last name in the list, "gadget", refers to the key group defined below it, while "loader"
// and "common" name groups that are not defined here. Range::Positive is what makes a charge of -1
// a problem.
void registerGadget() {
    zeph::registerNodeType<Gadget>(
        {"testgadget", "Gadget", "A gadget of the test game.", {"loader", "common", "gadget"}},
        {KeyGroup{
            "gadget",
            "Gadget keys",
            "",
            {{"charge", ValueKind::Number, "", "1", "volts", "Charge.", "2", Range::Positive}}}});
}

// Each call uses a new checker, so problems found before a registration do not show up in the
// result after it.
std::vector<std::string> problems(const std::string& path) {
    SceneChecker checker;
    checker.checkPath(path);
    std::vector<std::string> lines;
    for (const CheckProblem& problem : checker.problems()) {
        lines.push_back(problem.text());
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The order matters: the scene is checked once while the type is still unknown, then the type is
// registered, and then the factory, checker, reference and schema are asked in turn. Complaints
// are collected, so one run shows all the parts that disagree.
TEST(GameTypesInTools, OneRegistrationFeedsFactoryCheckerReferenceAndSchema) {
    expectInChild([] {
        TempDir dir;
        // The spacing of this text counts, because the expected problems name lines and columns in
        // it.
        const std::string scene = dir.write("scene.json", R"({ "children": [
  { "type": "testgadget", "charge": -1, "chrage": 2 },
  { "type": "testgadgte" }
] })");
        // Unknown before the game registers it.
        const std::vector<std::string> before = problems(scene);
        // One problem for each child: the keys of a node whose type is unknown are not reported as
        // well.
        if (before.size() != 2 ||
            before[0].find("unknown node type \"testgadget\"") == std::string::npos) {
            return "before registering:\n" + joined(before);
        }
        registerGadget();
        std::ostringstream complaint;
        World world(nullptr);
        Node* made = createNode(&world, parseJson(R"({ "type": "testgadget" })"));
        if (made == nullptr || made->getType() != static_cast<NodeType>(42)) {
            complaint << "the factory did not make a Gadget\n";
        }
        // Deleting a null pointer does nothing, so this also holds when the factory made no node.
        delete made;
        // A bad value is reported where the value stands (-1 at column 37), an unknown key where
        // the key stands (column 41). The registered type now also appears among the suggestions
        // and at the end of the list of types.
        const std::vector<std::string> expected = {
            scene + ":2:37: children[0].charge: should be above 0, not -1",
            scene + ":2:41: children[0].chrage: unknown key \"chrage\", did you mean "
                    "\"charge\"?",
            scene + ":3:13: children[1].type: unknown node type \"testgadgte\", did you mean "
                    "\"testgadget\"? (the types are \"node\", \"sprite\", \"text\", \"light\", "
                    "\"button\", \"particlesystem\", \"sound\", \"objectPlacer\", "
                    "\"testgadget\")"};
        if (problems(scene) != expected) {
            complaint << "checker said:\n" << joined(problems(scene));
        }
        const std::string reference = formatReference();
        // Three pieces of the reference: the row of the type with the titles of its key groups,
        // the heading of its own group, and the start of the row for its key.
        for (const char* text : {"| \"testgadget\" | `Gadget` | Loading keys, Common node keys, "
                                 "Gadget keys | A gadget of the test game. |",
                                 "### Gadget keys", "| \"charge\" | number | 1 | volts |"}) {
            if (reference.find(text) == std::string::npos) {
                complaint << "the reference lacks: " << text << "\n";
            }
        }
        if (formatSchema().find("\"node-testgadget\"") == std::string::npos) {
            complaint << "the schema lacks the type\n";
        }
        return complaint.str();
    });
}

// Registers a game type under a name the engine already uses. The registration must change neither
// what the factory makes nor what the key table describes.
TEST(GameTypesInTools, AnEngineNameKeepsItsCreatorAndKeys) {
    expectInChild([] {
        zeph::registerNodeType<Gadget>({"sprite", "Gadget", "Not a sprite.", {"loader"}});
        World world(nullptr);
        Node* made = createNode(&world, parseJson(R"({ "type": "sprite" })"));
        // The type is read before the node is deleted, and only the answer is kept for the check
        // below.
        const bool sprite = made != nullptr && made->getType() == NodeType::Sprite;
        delete made;
        const keytable::NodeTypeSpec* described = keytable::findNodeType("sprite");
        // The list of described types must be empty as well, so the refused registration leaves no
        // trace. This can be asked only because nothing else was registered in this child process.
        if (!sprite || described == nullptr || described->className != "SpriteNode" ||
            !zeph::describedNodeTypes().empty()) {
            return std::string("the engine's sprite was replaced");
        }
        return std::string();
    });
}

TEST(GameTypesInTools, SceneTypeSelectsItsLoaderAndWidensTheRootKeys) {
    expectInChild([] {
        TempDir dir;
        const std::string scene = dir.write("arena.json", R"({ "waves": 3, "wavs": 1 })");
        // The root key "waves" picks the loader for a scene file, and the key group makes that key
        // known to the checker. The loader ignores the path and sets an identifier by which the
        // test recognises its world.
        zeph::registerSceneType(
            "waves",
            [](Application* application, const std::string&) -> Node* {
                auto* world = new World(application);
                world->identifier = "arena";
                return world;
            },
            KeyGroup{"arena",
                     "Arena keys",
                     "",
                     {{"waves", ValueKind::Integer, "", "1", "", "Waves.", "3"}}});
        std::ostringstream complaint;
        // Only the misspelt key at column 15 is reported, which shows that "waves" itself is
        // accepted at the root.
        const std::vector<std::string> expected = {
            scene + ":1:15: wavs: unknown key \"wavs\", did you mean \"waves\"?"};
        if (problems(scene) != expected) {
            complaint << "checker said:\n" << joined(problems(scene));
        }
        // No Application is needed, as the loader only hands the pointer on to the World.
        Node* loaded = loadViewedScene(nullptr, scene);
        if (loaded == nullptr || loaded->identifier != "arena") {
            complaint << "the viewer did not use the scene type's loader\n";
        }
        // The loaded scene belongs to the caller, so the test deletes the world the loader made.
        delete loaded;
        if (formatReference().find("| \"waves\" | whole number |") == std::string::npos) {
            complaint << "the reference lacks the scene type's key\n";
        }
        return complaint.str();
    });
}

} // namespace
