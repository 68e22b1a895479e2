// The one way files are written, on a real file system: a new file of a name of its own takes
// the target's name, whatever was planted at the target or at the old temporary names, and a
// file that grows as the program goes shows under its name from the start.
#include "engine/core/files/FileReplace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zeph;

namespace {

namespace fs = std::filesystem;

std::string fileContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileReplaceTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zeph-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        target = (folder / "target").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder;
    std::string target;
};

TEST_F(FileReplaceTest, AGrowingFileShowsUnderItsNameOnceInPlace) {
    std::ofstream(target) << "old";
    ASSERT_EQ(::link(target.c_str(), (folder / "linked").c_str()), 0);
    ReplacementFile file;
    ASSERT_TRUE(file.create(target).ok());
    ASSERT_TRUE(file.append("head", 4).ok());
    EXPECT_EQ(fileContent(target), "old") << "nothing shows before it is put in place";
    const std::string temporary = file.temporaryName();
    EXPECT_EQ(temporary.rfind(replacementPrefix(target), 0), 0u) << temporary;
    ASSERT_TRUE(file.putInPlace().ok());
    EXPECT_EQ(fileContent(target), "head");
    ASSERT_TRUE(file.append("+tail", 5).ok());
    EXPECT_EQ(fileContent(target), "head+tail");
    EXPECT_TRUE(file.close().ok());
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(fileContent(folder / "linked"), "old") << "the old file's other name keeps it";
    EXPECT_EQ(names(), (std::vector<std::string>{"linked", "target"}));
}

TEST_F(FileReplaceTest, AFileNeverPutInPlaceLeavesNothingBehind) {
    std::ofstream(target) << "old";
    {
        ReplacementFile file;
        ASSERT_TRUE(file.create(target).ok());
        ASSERT_TRUE(file.append("new", 3).ok());
    }
    EXPECT_EQ(fileContent(target), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"target"});
}

// A symbolic link at the target is itself replaced; the file it points at keeps its bytes.
TEST_F(FileReplaceTest, ALinkAtTheTargetIsReplacedNotFollowed) {
    const fs::path elsewhere = folder / "elsewhere";
    std::ofstream(elsewhere) << "77\n";
    ASSERT_EQ(::symlink(elsewhere.c_str(), target.c_str()), 0);
    EXPECT_TRUE(replaceFile(target, std::string("content")).ok());
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(fileContent(target), "content");
    EXPECT_EQ(fileContent(elsewhere), "77\n");
}

} // namespace
