/*
 * Checks loading a JSON file and merging one JSON value into another. The loading tests feed in
 * good, missing, unreadable and malformed input, and look at the text on stderr as well as the
 * returned flag. The merge cases come from a table of JSON texts that are parsed, merged in place
 * and compared.
 */
#include "engine/scene/JsonFiles.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <fstream>

using namespace zeph;

namespace {

std::string fileContent(const std::string& path) {
    // Stream buffer iterators keep whitespace and line breaks, which the comparison with the
    // echoed file depends on.
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(LoadJsonFile, ParsesCommentsAndNumbers) {
    Json::Value value;
    StderrCapture capture;
    ASSERT_TRUE(loadJsonFile(fixturePath("scene/include_plain.json"), value));
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(value["identifier"].asString(), "included");
    EXPECT_EQ(value["size"][1].asInt(), 20);
}

TEST(LoadJsonFile, MissingFileNamesPathAndSystemError) {
    Json::Value value;
    StderrCapture capture;
    EXPECT_FALSE(loadJsonFile("no/such/file.json", value));
    EXPECT_EQ(capture.text(),
              "Could not open config file 'no/such/file.json': No such file or directory\n");
}

TEST(LoadJsonFile, DirectoryIsReportedAsUnreadable) {
    Json::Value value;
    StderrCapture capture;
    // On Linux a directory can be opened for reading and fails only when read, so a failed open
    // alone would not give this message.
    EXPECT_FALSE(loadJsonFile(ZEPH_FIXTURES_DIR, value));
    EXPECT_EQ(capture.text(), "Could not open config file '" + std::string(ZEPH_FIXTURES_DIR) +
                                  "': Is a directory\n");
}

TEST(LoadJsonFile, DevicesAreNotRead) {
    Json::Value value;
    StderrCapture capture;
    // This device never reaches an end, so reading it whole would not return.
    EXPECT_FALSE(loadJsonFile("/dev/zero", value));
    EXPECT_EQ(capture.text(), "Could not open config file '/dev/zero': Invalid argument\n");
}

TEST(LoadJsonFile, ParseErrorPrintsMessagesThenTheWholeFile) {
    const std::string path = fixturePath("scene/bad_syntax.json");
    Json::Value value;
    StderrCapture capture;
    EXPECT_FALSE(loadJsonFile(path, value));
    const std::string text = capture.text();
    // Stops before the column number, so only the line of the error is fixed.
    const std::string head = "Couldn't parse config\n* Line 3, Column ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("Missing ',' or ']' in array declaration"), std::string::npos);
    const std::string tail = fileContent(path) + "\n";
    // Guards the unsigned subtraction below, which would wrap round if the output were shorter
    // than the file.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(LoadJsonFile, AbsurdNestingIsAParseErrorNotAnException) {
    const std::string path = testing::TempDir() + "zeph_deep.json";
    {
        // The inner block closes the file, so all the brackets are flushed before it is loaded.
        std::ofstream file(path);
        // The brackets balance, so the text is well-formed and only its depth of 5000 can make
        // parsing fail.
        file << std::string(5000, '[') << std::string(5000, ']');
    }
    Json::Value value;
    StderrCapture capture;
    EXPECT_FALSE(loadJsonFile(path, value));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(capture.text().rfind("Couldn't parse config\n", 0), 0u);
}

struct MergeCase {
    const char* name;
    const char* target;
    const char* source;
    const char* expected;
};

// Parameters are shown by name in test output.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class MergeJson : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeJson, WritesSourceOverTarget) {
    // Merged in place, then compared as parsed values, so spacing and key order in the table do
    // not matter.
    Json::Value target = parseJson(GetParam().target);
    mergeJson(target, parseJson(GetParam().source));
    EXPECT_EQ(target, parseJson(GetParam().expected)) << target.toStyledString();
}

// Objects merge at every depth, while arrays are replaced whole. In the first case "a" stays 1,
// "b" goes from 2 to 3 and "c" is added. The rule is not symmetric: 5 over an object is dropped,
// but an object over 7 or null takes its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeJson,
    testing::Values(MergeCase{"ScalarsReplaced", R"({"a": 1, "b": 2})", R"({"b": 3, "c": 4})",
                              R"({"a": 1, "b": 3, "c": 4})"},
                    MergeCase{"ObjectsMergedKeyByKey",
                              R"({"body": {"type": "dynamic", "shapes": [{"type": "box"}]}})",
                              R"({"body": {"type": "static"}})",
                              R"({"body": {"type": "static", "shapes": [{"type": "box"}]}})"},
                    MergeCase{"ArraysReplacedWhole", R"({"children": [{"a": 1}, {"b": 2}]})",
                              R"({"children": [{"c": 3}]})", R"({"children": [{"c": 3}]})"},
                    MergeCase{"NonObjectOverObjectLeavesIt", R"({"body": {"type": "dynamic"}})",
                              R"({"body": 5})", R"({"body": {"type": "dynamic"}})"},
                    MergeCase{"NullTargetBecomesObject", "null", R"({"a": [1]})", R"({"a": [1]})"},
                    MergeCase{"NonObjectSourceChangesNothing", R"({"a": 1})", "[1, 2]",
                              R"({"a": 1})"},
                    MergeCase{"ScalarTargetBecomesObject", "7", R"({"a": 1})", R"({"a": 1})"}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

} // namespace
