// A file included many times in one load is read once for that load; what each node gets, and
// what a later load sees, stays as if every include read the file.
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <json/value.h>
#include <string>
#include <unistd.h>

using namespace zeph;

namespace {

class IncludeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; tests within one
        // process reuse the path after TearDown has removed it.
        directory = std::filesystem::temp_directory_path() /
                    ("zeph-include-cache-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        part = (directory / "part.json").string();
        scene = (directory / "scene.json").string();
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // Replaces any earlier content and closes the file before returning, so a load that follows
    // sees the complete new text.
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
    }
    void writeScene(int includes) {
        std::string children;
        // Builds one child per include, with a comma before each but the first. For 2 includes the
        // children both name part.json and carry the identifiers "n0" and "n1".
        for (int i = 0; i < includes; ++i) {
            children += std::string(i ? "," : "") + R"({ "childData": ")" + part +
                        R"(", "identifier": "n)" + std::to_string(i) + R"(" })";
        }
        write(scene, R"({ "children": [ )" + children + " ] }");
    }

    std::filesystem::path directory;
    std::string part;
    std::string scene;
    World world{nullptr};
};

TEST_F(IncludeCacheTest, EveryIncludeGetsTheWholeFileAndItsOwnKeysWin) {
    write(part, R"({ "identifier": "part", "size": [ 4, 6 ], "despawn": 3 })");
    writeScene(5);
    Node* root = loadNodeFile(&world, scene);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->children.size(), 5u);
    int index = 0;
    for (Node* child : root->children) {
        // The included file says "part", so "n0" to "n4" show that the including node's key wins
        // and that children keep the order of the array.
        EXPECT_EQ(child->identifier, "n" + std::to_string(index++));
        EXPECT_EQ(child->size, sf::Vector2f(4, 6));
        EXPECT_FLOAT_EQ(child->lifetime, 3.f);
        EXPECT_EQ(child->sourceFile, part);
    }
}

TEST_F(IncludeCacheTest, TheNextLoadReadsTheFileAgain) {
    write(part, R"({ "size": [ 4, 6 ] })");
    writeScene(2);
    Node* first = loadNodeFile(&world, scene);
    // Same path and same text length as before, so neither would reveal that the content changed.
    write(part, R"({ "size": [ 9, 9 ] })");
    Node* second = loadNodeFile(&world, scene);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first tree keeps its old size after the rewrite. In the second, both the first and the
    // last include are checked, so a stale copy would show in either place.
    EXPECT_EQ(first->children.back()->size, sf::Vector2f(4, 6));
    EXPECT_EQ(second->children.front()->size, sf::Vector2f(9, 9));
    EXPECT_EQ(second->children.back()->size, sf::Vector2f(9, 9));
}

} // namespace
