/*
 * Builds nodes from JSON descriptions and scene files and checks the resulting tree along with the
 * exact text printed on the way. The tests share the fixture's `world`. createNode takes it only
 * as context and returns a detached node, which the test deletes, while loadNodeFile and
 * loadChildren attach what they build to the parent passed in. The later tests cover the ways a
 * load can go wrong: a bad child is dropped and its siblings stay, a failed include costs the node
 * that asked for it, and cycles and deep nesting are cut off with one line.
 */
#include "engine/scene/NodeFactory.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <functional>

using namespace zeph;

namespace {

// A node whose load fails, and a parent that records childRemoved calls.
class FailingNode : public Node {
public:
    using Node::Node;
    // The base load runs first, so children and a body may already exist when the failure is
    // returned. Discarding the node then has real things to clean up.
    bool load(Json::Value& json) override {
        Node::load(json);
        return false;
    }
};

// Stands in as the context of a createNode call. The recorded pointers may refer to nodes already
// deleted, so use them for counting or comparing, not for reading through.
class RemovalRecorder : public Node {
public:
    using Node::Node;
    void childRemoved(Node* child) override { removed.push_back(child); }
    std::vector<Node*> removed;
};

using NodeFactoryTest = SceneTest;

// The node belongs to the caller until something attaches it, hence the null parent, the empty
// `world.children` and the delete at the end.
TEST_F(NodeFactoryTest, DescriptionWithoutTypeMakesPlainNode) {
    StderrCapture capture;
    Node* node = createNode(&world, parseJson(R"({"identifier": "n"})"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), NodeType::Node);
    EXPECT_EQ(node->identifier, "n");
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_TRUE(world.children.empty()) << "createNode must not attach";
    EXPECT_EQ(node->sourceFile, "");
    delete node;
    EXPECT_EQ(capture.text(), "");
}

// The rejected creator would both count its call and return null, so a replaced registration would
// show up in either check.
TEST_F(NodeFactoryTest, RegisteringATakenNameKeepsTheFirstCreator) {
    int calls = 0;
    NodeFactory::registerType("node", [&calls](Json::Value&, Node*) -> Node* {
        ++calls;
        return nullptr;
    });
    Node* node = createNode(&world, parseJson("{}"));
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(calls, 0);
    delete node;
}

// Type names are matched with case: `node` is taken, yet `Node` is unknown. The second call fails
// earlier, when its file cannot be opened, so it prints a different line.
TEST_F(NodeFactoryTest, UnregisteredTypeIsReportedAndGivesNull) {
    StderrCapture capture;
    EXPECT_EQ(createNode(&world, parseJson(R"({"type": "Node"})")), nullptr);
    EXPECT_EQ(loadNodeFile(&world, "scene/root_unknown_type.json"), nullptr);
    EXPECT_EQ(capture.text(), "Type 'Node' was not registered. Cant load child.\n"
                              "Could not open config file 'scene/root_unknown_type.json': No "
                              "such file or directory\n");
}

// The description asks for a child and a body so that the failing load leaves both behind. The
// node was never attached to `context`, so its removal must not be announced there, and a body
// count of 0 shows that the physics world keeps nothing of it.
TEST_F(NodeFactoryTest, FailedLoadDiscardsNodeWithoutTouchingTheContext) {
    NodeFactory::registerType("failingLoadForTest", &createNodeOfType<FailingNode>);
    RemovalRecorder context(&world);
    StderrCapture capture;
    EXPECT_EQ(createNode(&context, parseJson(R"({"type": "failingLoadForTest",
        "children": [{}], "body": {"shapes": [{"type": "box"}]}})")),
              nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_TRUE(context.removed.empty());
    EXPECT_EQ(world.physics->GetBodyCount(), 0);
}

// The included file is the base and the node's own keys win: the file's identifier `included`
// gives way to `own`, while the size (10, 20) and the child come through from the file.
TEST_F(NodeFactoryTest, IncludedKeysAreMergedUnderOwnKeys) {
    StderrCapture capture;
    Node* node = createNode(&world, parseJson(R"({"childData": "scene/include_plain.json",
                                                  "position": [1, 2], "identifier": "own"})"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "") << "the included file's own childData is not followed";
    EXPECT_EQ(node->getPosition(), sf::Vector2f(1, 2));
    EXPECT_EQ(node->identifier, "own");
    EXPECT_EQ(node->size, sf::Vector2f(10, 20));
    EXPECT_FALSE(node->opaque);
    // An included node remembers the file its description named, even though some of its keys were
    // overridden.
    EXPECT_EQ(node->sourceFile, "scene/include_plain.json");
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children.front()->identifier, "included-child");
    EXPECT_EQ(node->children.front()->parent, node);
    delete node;
}

// Arrays are replaced whole, not joined: the file's `included-child` disappears and only `mine` is
// left.
TEST_F(NodeFactoryTest, OwnChildrenReplaceIncludedChildren) {
    Node* node = createNode(&world, parseJson(R"({"childData": "scene/include_plain.json",
                                                  "children": [{"identifier": "mine"}]})"));
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children.front()->identifier, "mine");
    delete node;
}

// Unlike `children`, the `body` object is merged one level down. The static type is the node's
// own, while the two fixtures come from the file, since the description names no shapes.
TEST_F(NodeFactoryTest, IncludedBodyObjectIsMergedKeyByKey) {
    Node* node = createNode(&world, parseJson(R"({"childData": "scene/include_body.json",
                                                  "body": {"type": "static"}})"));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->body, nullptr);
    EXPECT_EQ(node->body->GetType(), b2_staticBody);
    EXPECT_EQ(fixturesOf(node->body).size(), 2u);
    delete node;
}

// An object given as `childData` merges just as a file does, but there is no file to name, so
// `sourceFile` stays empty.
TEST_F(NodeFactoryTest, InlineChildDataIsABaseWithoutSourceFile) {
    Node* node = createNode(&world, parseJson(R"({"childData": {"identifier": "base",
                                                  "size": [3, 4]}, "identifier": "own"})"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->identifier, "own");
    EXPECT_EQ(node->size, sf::Vector2f(3, 4));
    EXPECT_EQ(node->sourceFile, "");
    delete node;
}

// Each child resolves its own `childData`. `sourceFile` is set only on the node that names the
// file and is not inherited: `first` has it, its own child does not.
TEST_F(NodeFactoryTest, IncludesApplyAgainToChildren) {
    StderrCapture capture;
    Node* node = loadNodeFile(&world, "scene/includes_in_children.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(node->sourceFile, "scene/includes_in_children.json");
    // Being attached to `world`, this node is not deleted by the test, unlike the results of
    // createNode.
    EXPECT_EQ(node->parent, &world);
    ASSERT_EQ(node->children.size(), 3u);
    Node* first = node->findChild("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sourceFile, "scene/include_plain.json");
    ASSERT_EQ(first->children.size(), 1u);
    EXPECT_EQ(first->children.front()->sourceFile, "");
    EXPECT_EQ(node->findChild("inline")->sourceFile, "");
    EXPECT_EQ(node->findChild("plain")->sourceFile, "");
}

// For the root of a loaded file, `childData` is ignored without a message. Only createNode and the
// children of a node follow it.
TEST_F(NodeFactoryTest, LoadNodeFileDoesNotResolveRootChildData) {
    StderrCapture capture;
    Node* node = loadNodeFile(&world, "scene/include_plain.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(node->identifier, "included");
    EXPECT_EQ(world.children.back(), node);
}

// One row of the table below. `expected` is the whole of stderr, and `children` is looked at only
// when `created` is true.
struct MessageCase {
    const char* name;
    const char* description;
    const char* expected;
    bool created;
    int children;
};

// Parameters are shown by name in test output.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadingMessages : public SceneTest, public testing::WithParamInterface<MessageCase> {};

// The checks on the text and on `created` do not end the test, so a node that was built is still
// deleted when one of them fails.
TEST_P(LoadingMessages, PrintsLinesAndKeepsPartialResult) {
    StderrCapture capture;
    Node* node = createNode(&world, parseJson(GetParam().description));
    EXPECT_EQ(capture.text(), GetParam().expected);
    EXPECT_EQ(node != nullptr, GetParam().created);
    if (node != nullptr) {
        EXPECT_EQ(static_cast<int>(node->children.size()), GetParam().children);
        delete node;
    }
}

// The rows split into two outcomes. A failed include or unknown type gives no node, whereas bad
// children cost only themselves: in FailedChildKeepsParent two of three fail, leaving one child
// and a parent that still counts as created. The closing lambda turns `name` into part of the test
// name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingMessages,
    testing::Values(
        MessageCase{"MissingInclude", R"({"childData": "scene/absent.json"})",
                    "Could not open config file 'scene/absent.json': No such file or "
                    "directory\nCouldn't load childData from file\n",
                    false, 0},
        MessageCase{"UnregisteredType", R"({"type": "wizard"})",
                    "Type 'wizard' was not registered. Cant load child.\n", false, 0},
        MessageCase{"ChildrenEmptyObject", R"({"children": {}})",
                    "Children is expected to be an array\nFailed to make children\n", true, 0},
        MessageCase{"ChildrenNumber", R"({"children": 3})",
                    "Children is expected to be an array\nFailed to make children\n", true, 0},
        MessageCase{"ChildNotObject", R"({"children": [1, {"identifier": "kept"}]})",
                    "Child has to be object\n", true, 1},
        MessageCase{"FailedChildKeepsParent",
                    R"({"children": [{"type": "wizard"}, {}, {"childData": "scene/absent.json"}]})",
                    "Type 'wizard' was not registered. Cant load child.\n"
                    "Could not open config file 'scene/absent.json': No such file or "
                    "directory\nCouldn't load childData from file\n",
                    true, 1},
        MessageCase{"IncludedRootNotObject", R"({"childData": "scene/root_array.json"})",
                    "Included file 'scene/root_array.json' does not hold an object\n"
                    "Couldn't load childData from file\n",
                    false, 0},
        MessageCase{"ChildDataWrongType", R"({"childData": 5, "identifier": "x"})",
                    "Key 'childData' should be a file name or an object, using the default\n", true,
                    0}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

// Only the first and last lines are fixed here; what lies between is the parser's own report,
// whose wording and length are left open.
TEST_F(NodeFactoryTest, ParseErrorInIncludeGivesNull) {
    StderrCapture capture;
    EXPECT_EQ(createNode(&world, parseJson(R"({"childData": "scene/bad_syntax.json"})")), nullptr);
    const std::vector<std::string> printed = lines(capture.text());
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed.front(), "Couldn't parse config");
    EXPECT_EQ(printed.back(), "Couldn't load childData from file");
}

// False means that the value as a whole was no array. An element that is no object is skipped and
// the call still returns true, with the remaining children in their original order.
TEST_F(NodeFactoryTest, LoadChildrenRejectsNonArray) {
    Json::Value notArray = parseJson(R"({"a": 1})");
    StderrCapture capture;
    EXPECT_FALSE(loadChildren(notArray, &world));
    EXPECT_EQ(capture.text(), "Children is expected to be an array\n");
    Json::Value mixed = parseJson(R"([{"identifier": "a"}, "b", {"identifier": "c"}])");
    EXPECT_TRUE(loadChildren(mixed, &world));
    ASSERT_EQ(world.children.size(), 2u);
    EXPECT_EQ(world.children.front()->identifier, "a");
    EXPECT_EQ(world.children.back()->identifier, "c");
}

TEST_F(NodeFactoryTest, IndicesAnArrayBuiltInCodeSkipsCountAsNull) {
    Json::Value sparse(Json::arrayValue);
    // Writing to index 1 and then 4 of an empty array makes its size 5, so the loader walks five
    // elements and finds three of them null.
    sparse[1]["identifier"] = "b";
    sparse[4]["identifier"] = "e";
    StderrCapture capture;
    EXPECT_TRUE(loadChildren(sparse, &world));
    // Indices 0, 2 and 3 are missing.
    EXPECT_EQ(capture.text(), "Child has to be object\nChild has to be object\n"
                              "Child has to be object\n");
    ASSERT_EQ(world.children.size(), 2u);
    EXPECT_EQ(world.children.front()->identifier, "b");
    EXPECT_EQ(world.children.back()->identifier, "e");
}

// The wording differs from the same mistake in an include: here it says `Scene file`, there
// `Included file`.
TEST_F(NodeFactoryTest, LoadNodeFileWithNonObjectRootGivesNull) {
    StderrCapture capture;
    EXPECT_EQ(loadNodeFile(&world, "scene/root_array.json"), nullptr);
    EXPECT_EQ(capture.text(), "Scene file 'scene/root_array.json' does not hold an object\n");
    EXPECT_TRUE(world.children.empty());
}

// The file being loaded counts as the first link of the include chain, so a child naming it again
// is refused at once. Only that child is lost; its sibling `fine` is built.
TEST_F(NodeFactoryTest, IncludeOfItselfIsStoppedWithOneLine) {
    StderrCapture capture;
    Node* node = loadNodeFile(&world, "scene/self_include.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "Include cycle: 'scene/self_include.json' includes itself\n");
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children.front()->identifier, "fine");
}

// The path is printed with a leading `./` although loading began without one, so the cycle check
// must see both spellings as the same file. The chain runs from a to b and back to a; the last
// step is refused, which leaves b without children.
TEST_F(NodeFactoryTest, MutualIncludeCycleIsStopped) {
    StderrCapture capture;
    Node* node = loadNodeFile(&world, "scene/cycle_a.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "Include cycle: './scene/cycle_a.json' includes itself\n");
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children.front()->identifier, "b");
    EXPECT_TRUE(node->children.front()->children.empty());
}

// Only files still being expanded count towards a cycle. A file finished by one sibling may be
// read again by the next.
TEST_F(NodeFactoryTest, SameFileIncludedBySiblingsIsNoCycle) {
    StderrCapture capture;
    Node* node = loadNodeFile(&world, "scene/twice_included.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_NE(node->findChild("one"), nullptr);
    EXPECT_NE(node->findChild("two"), nullptr);
}

// The starting object plus 300 wrappings makes 301 nested levels, well past the limit, and 256 of
// them are built. The message comes once, because nothing below the refused level is visited.
TEST_F(NodeFactoryTest, NestingIsLimitedTo256Levels) {
    Json::Value description(Json::objectValue);
    for (int level = 0; level < 300; ++level) {
        Json::Value outer(Json::objectValue);
        outer["children"].append(description);
        description = outer;
    }
    StderrCapture capture;
    Node* node = createNode(&world, description);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "Scene nesting deeper than 256 levels\n");
    int depth = 1;
    // Each level holds at most one child, so following the front child walks the whole chain.
    // `depth` starts at 1 to count the root.
    for (Node* level = node; !level->children.empty(); level = level->children.front()) {
        ++depth;
    }
    EXPECT_EQ(depth, 256);
    delete node;
    // The limit is per chain of nested levels, not a budget used up by earlier loads.
    Node* again = createNode(&world, parseJson(R"({"children": [{}]})"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->children.size(), 1u);
    delete again;
}

} // namespace
