// Files the loaders must refuse before reading them: pipes and huge files.
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "scene/SceneTestSupport.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace zeph;

namespace {

// Every way a JSON file is read refuses a named pipe with the usual message instead of
// waiting for a writer that never comes.
using PipedJsonTest = SceneTest;

TEST_F(PipedJsonTest, LoadJsonFileRefusesAPipe) {
    NamedPipe pipe("scene.json");
    Json::Value value;
    StderrCapture capture;
    bool loaded = true;
    EXPECT_FALSE(pipe.blocks([&] { loaded = loadJsonFile(pipe.path(), value); }));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(capture.text(),
              "Could not open config file '" + pipe.path() + "': Invalid argument\n");
}

TEST_F(PipedJsonTest, AnIncludedPipeFailsThatNodeOnly) {
    NamedPipe pipe("included.json");
    StderrCapture capture;
    Node* node = nullptr;
    EXPECT_FALSE(pipe.blocks([&] {
        node = createNode(
            &world, parseJson(R"({"children": [{"childData": ")" + pipe.path() + R"("}, {}]})"));
    }));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->children.size(), 1u);
    EXPECT_EQ(capture.text(), "Could not open config file '" + pipe.path() +
                                  "': Invalid argument\nCouldn't load childData from file\n");
    delete node;
}

TEST_F(PipedJsonTest, LoadNodeFileRefusesAPipe) {
    NamedPipe pipe("object.json");
    StderrCapture capture;
    Node* node = &world;
    EXPECT_FALSE(pipe.blocks([&] { node = loadNodeFile(&world, pipe.path()); }));
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(world.children.empty());
    EXPECT_EQ(capture.text(),
              "Could not open config file '" + pipe.path() + "': Invalid argument\n");
}

// Sparse files: they take no room on disk, but claim their whole size.
class HugeJsonFile : public testing::TestWithParam<std::uintmax_t> {};

TEST_P(HugeJsonFile, IsRefusedWithOneLineNamingItAndItsSize) {
    const std::uintmax_t size = GetParam();
    const std::string path = testing::TempDir() + "zeph_huge_level_" + std::to_string(::getpid()) +
                             "_" + std::to_string(size) + ".json";
    std::ofstream(path) << "{}";
    std::filesystem::resize_file(path, size);
    Json::Value value;
    StderrCapture capture;
    EXPECT_FALSE(loadJsonFile(path, value));
    EXPECT_EQ(capture.text(), "Config file '" + path + "' is too large (" + std::to_string(size) +
                                  " bytes, at most 67108864)\n");
    EXPECT_TRUE(value.isNull());
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeJsonFile,
                         testing::Values(std::uintmax_t{64} * 1024 * 1024 + 1,
                                         std::uintmax_t{32} * 1024 * 1024 * 1024));

TEST(LargeJsonFile, BelowTheLimitIsRead) {
    // A megabyte of blanks around an object is far from the limit and parses as usual.
    const std::string path =
        testing::TempDir() + "zeph_large_level_" + std::to_string(::getpid()) + ".json";
    std::ofstream(path) << std::string(1 << 20, ' ') << R"({"identifier": "big"})"
                        << std::string(1 << 20, '\n');
    Json::Value value;
    StderrCapture capture;
    EXPECT_TRUE(loadJsonFile(path, value));
    EXPECT_EQ(value["identifier"].asString(), "big");
    EXPECT_EQ(capture.text(), "");
    std::filesystem::remove(path);
}

// A document's memory is bounded by its number of values, counted before it is parsed: a file
// well under the size limit, made of a million tiny values, is refused with one line instead of
// taking the machine's memory. Values are counted as brackets and commas outside strings and
// comments.
TEST(DenseJsonFile, IsRefusedBeyondAMillionValuesWithOneLine) {
    const std::string path =
        testing::TempDir() + "zeph_dense_level_" + std::to_string(::getpid()) + ".json";
    // `count` numbers in one array: one bracket and count - 1 commas.
    const auto numbers = [](std::size_t count) {
        std::string text = "/* [,,,] */ {\"pad\": [0";
        text.reserve(2 * count + 64);
        for (std::size_t i = 1; i < count; ++i) {
            text += ",0";
        }
        return text + "], \"text\": \"[[[,,,]]]\"}";
    };
    // The object's brace and the comma between its members count too.
    const struct {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"a million values", numbers(1000000 - 2), true},
        {"one more", numbers(1000000 - 1), false},
        {"nested empty arrays",
         "{\"type\":\"node\",\"pad\":[" +
             [] {
                 std::string pad = "[]";
                 for (int i = 1; i < 500000; ++i) {
                     pad += ",[]";
                 }
                 return pad;
             }() +
             "]}",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path) << c.text;
        Json::Value value;
        StderrCapture capture;
        EXPECT_EQ(loadJsonFile(path, value), c.loads);
        if (c.loads) {
            EXPECT_EQ(capture.text(), "");
            EXPECT_EQ(value["pad"].size(), 1000000u - 2);
            EXPECT_EQ(value["text"].asString(), "[[[,,,]]]");
        } else {
            EXPECT_EQ(capture.text(),
                      "Config file '" + path + "' is too dense (more than 1000000 values)\n");
            EXPECT_TRUE(value.isNull());
        }
    }
    std::filesystem::remove(path);
}

} // namespace
