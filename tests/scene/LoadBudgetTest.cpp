// One load may make only so many nodes and read only so many files, so that scenes whose
// includes multiply cannot keep the loader busy for ever.
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <regex>

using namespace zeph;

namespace {

int countNodes(const Node* node) {
    int count = 1;
    for (const Node* child : node->children) {
        count += countNodes(child);
    }
    return count;
}

using LoadBudgetTest = SceneTest;

// level1.json includes level2.json twice, which includes level3.json twice, and so on down to
// level30.json: 2^30 nodes if nothing stopped it.
std::string writeDoublingIncludes(const TempDir& dir, int levels) {
    for (int level = 1; level < levels; ++level) {
        const std::string next = dir.file("level" + std::to_string(level + 1) + ".json");
        dir.write("level" + std::to_string(level) + ".json", R"({"children": [{"childData": ")" +
                                                                 next + R"("}, {"childData": ")" +
                                                                 next + R"("}]})");
    }
    dir.write("level" + std::to_string(levels) + ".json", R"({"identifier": "leaf"})");
    return dir.file("level1.json");
}

TEST_F(LoadBudgetTest, DoublingIncludesStopWithOneLineAndKeepWhatWasBuilt) {
    TempDir dir;
    const std::string top = writeDoublingIncludes(dir, 30);
    StderrCapture capture;
    Node* scene = loadNodeFile(&world, top);
    ASSERT_NE(scene, nullptr);
    const std::vector<std::string> output = lines(capture.text());
    ASSERT_EQ(output.size(), 1u) << capture.text().substr(0, 2000);
    const std::regex expected("Scene load budget of 1000 file reads used up at '" +
                              dir.path.string() + "/level[0-9]+\\.json', keeping what was built");
    EXPECT_TRUE(std::regex_match(output[0], expected)) << output[0];
    // Every file read made one node: the top file and 999 includes.
    EXPECT_EQ(countNodes(scene), 1000);
    EXPECT_EQ(world.children.size(), 1u);
}

TEST_F(LoadBudgetTest, EachTopLevelLoadHasABudgetOfItsOwn) {
    TempDir dir;
    const std::string top = writeDoublingIncludes(dir, 30);
    {
        StderrCapture capture;
        loadNodeFile(&world, top);
    }
    // The next loads start afresh: a small file and a small description load in full.
    const std::string small = writeDoublingIncludes(dir, 3);
    StderrCapture capture;
    Node* again = loadNodeFile(&world, small);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(countNodes(again), 7);
    Node* described = createNode(&world, parseJson(R"({"childData": ")" + small + R"("})"));
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(countNodes(described), 7);
    delete described;
    Json::Value children = parseJson(R"([{"childData": ")" + small + R"("}, {}])");
    ASSERT_TRUE(loadChildren(children, &world));
    EXPECT_EQ(world.children.size(), 4u);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(LoadBudgetTest, NodesPastOneHundredThousandAreRefusedWithOneLine) {
    TempDir dir;
    // The file itself and 100,001 inline children ask for 100,002 nodes.
    std::string text = R"({"identifier": "crowd", "children": [)";
    for (int i = 0; i <= 100000; ++i) {
        text += i == 0 ? "{}" : ",{}";
    }
    text += "]}";
    const std::string path = dir.write("crowd.json", text);
    StderrCapture capture;
    Node* crowd = loadNodeFile(&world, path);
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(crowd->children.size(), 99999u);
    EXPECT_EQ(capture.text(), "Scene load budget of 100000 nodes used up at '" + path +
                                  "', keeping what was built\n");
}

TEST_F(LoadBudgetTest, ChildrenOfOneCallShareTheBudget) {
    // loadChildren is a top-level load too (the game builds its scene's children with it): two
    // siblings of 60,000 nodes each do not get a budget each.
    TempDir dir;
    std::string text = R"({"children": [)";
    for (int i = 0; i < 59999; ++i) {
        text += i == 0 ? "{}" : ",{}";
    }
    text += "]}";
    const std::string path = dir.write("half.json", text);
    Json::Value children =
        parseJson(R"([{"childData": ")" + path + R"("}, {"childData": ")" + path + R"("}])");
    StderrCapture capture;
    ASSERT_TRUE(loadChildren(children, &world));
    ASSERT_EQ(world.children.size(), 2u);
    EXPECT_EQ(countNodes(world.children.front()), 60000);
    EXPECT_EQ(countNodes(world.children.back()), 40000);
    EXPECT_EQ(capture.text(), "Scene load budget of 100000 nodes used up at '" + path +
                                  "', keeping what was built\n");
}

} // namespace
