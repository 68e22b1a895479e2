// The best score on a real file system: a missing folder, a new best written by atomic
// replacement, files that cannot be trusted kept aside, and folders that cannot be written.
#include "game/BestScore.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;
using zeph::game::BestScore;

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

class BestScoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zeph-best-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "share" / "zeph";
        file = folder / BestScore::kFileName;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Names in the folder, sorted.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path folder;
    fs::path file;
};

TEST_F(BestScoreTest, MissingFolderIsNoBestAndIsMadeForTheFirstBest) {
    BestScore best(folder.string());
    StderrCapture errors;
    best.load();
    EXPECT_EQ(best.best(), 0u);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(best.record(120));
    EXPECT_EQ(readAll(file), "120\n");
    // Written by renaming a whole file into place: no temporary file is left beside it.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{BestScore::kFileName});
    EXPECT_EQ(errors.text(), "");
}

TEST_F(BestScoreTest, OnlyANewBestIsWritten) {
    fs::create_directories(folder);
    writeFile(file, "300\n");
    BestScore best(folder.string());
    best.load();
    EXPECT_EQ(best.best(), 300u);
    const auto written = fs::last_write_time(file);
    const auto inode = [&] {
        struct stat status {};
        ::stat(file.c_str(), &status);
        return status.st_ino;
    };
    const auto inodeBefore = inode();
    EXPECT_FALSE(best.record(300));
    EXPECT_FALSE(best.record(12));
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(inode(), inodeBefore);
    EXPECT_TRUE(best.record(301));
    EXPECT_EQ(readAll(file), "301\n");
    // A new file was renamed over the old one, not the old one rewritten in place.
    EXPECT_NE(inode(), inodeBefore);
    BestScore again(folder.string());
    again.load();
    EXPECT_EQ(again.best(), 301u);
}

TEST_F(BestScoreTest, UntrustworthyFilesAreKeptAsideAndCountAsNoBest) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"words", [](const fs::path& p) { writeFile(p, "lots\n"); }, "does not hold a score"},
        {"too big", [](const fs::path& p) { writeFile(p, "4294967296\n"); },
         "does not hold a score"},
        {"empty", [](const fs::path& p) { writeFile(p, ""); }, "does not hold a score"},
        {"negative", [](const fs::path& p) { writeFile(p, "-5\n"); }, "does not hold a score"},
        {"long", [](const fs::path& p) { writeFile(p, std::string(5000, '7')); },
         "does not hold a score"},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }, "is not a regular file"},
        {"pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(file);
        BestScore best(folder.string());
        StderrCapture errors;
        best.load();
        EXPECT_EQ(best.best(), 0u);
        const fs::path aside = folder / (std::string(BestScore::kFileName) + ".bad");
        EXPECT_EQ(errors.text(), "Best score file '" + file.string() + "' " + c.why +
                                     "; kept as '" + aside.string() +
                                     "', starting with no best score\n");
        EXPECT_TRUE(fs::exists(aside) || fs::is_symlink(aside));
        // The next best goes into a new file; the one kept aside is not touched.
        EXPECT_TRUE(best.record(5));
        EXPECT_EQ(readAll(file), "5\n");
        EXPECT_TRUE(fs::exists(aside));
    }
}

TEST_F(BestScoreTest, ASecondBadFileDoesNotReplaceTheFirstOneKeptAside) {
    fs::create_directories(folder);
    writeFile(folder / "best-score.bad", "first\n");
    writeFile(file, "second\n");
    BestScore best(folder.string());
    StderrCapture errors;
    best.load();
    EXPECT_EQ(readAll(folder / "best-score.bad"), "first\n");
    EXPECT_EQ(readAll(folder / "best-score.bad-2"), "second\n");
}

// Runs `body` in a child process with a mount namespace of its own, where it may mount file
// systems without touching the machine's; returns the child's exit code, or -1 when the
// namespace cannot be had.
int inPrivateMounts(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ::_exit(100);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The outcome of saving a new best into a folder that refuses it: one line naming the file and
// the reason, the best kept in memory, and the old file (if any) unchanged.
int saveRefused(const fs::path& folder, const std::string& reason) {
    BestScore best(folder.string());
    best.load();
    StderrCapture errors;
    if (!best.record(best.best() + 10)) {
        return 1;
    }
    const std::string expected = "Best score could not be saved to '" +
                                 (folder / BestScore::kFileName).string() + "' (" + reason + ")\n";
    if (errors.text() != expected) {
        std::fprintf(stderr, "got: %s", errors.text().c_str());
        return 2;
    }
    return 0;
}

TEST_F(BestScoreTest, ReadOnlyFolderGivesOneLineAndTheGameGoesOn) {
    fs::create_directories(folder);
    writeFile(file, "40\n");
    const int result = inPrivateMounts([&] {
        // The folder turned read-only under the running game.
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                0) {
            return 100;
        }
        const int saved = saveRefused(folder, "Read-only file system");
        return saved != 0 ? saved : (readAll(file) == "40\n" ? 0 : 3);
    });
    if (result < 0) {
        GTEST_SKIP() << "no mount namespace here to make a read-only folder in";
    }
    EXPECT_EQ(result, 0);
}

TEST_F(BestScoreTest, FullDiskGivesOneLineAndTheGameGoesOn) {
    fs::create_directories(folder);
    const int result = inPrivateMounts([&] {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k") != 0) {
            return 100;
        }
        // Fill it up.
        std::ofstream filler(folder / "filler");
        const std::string block(1024, 'x');
        for (int i = 0; i < 64 && filler; ++i) {
            filler << block;
            filler.flush();
        }
        return saveRefused(folder, "No space left on device");
    });
    if (result < 0) {
        GTEST_SKIP() << "no mount namespace here to make a full disk in";
    }
    EXPECT_EQ(result, 0);
}

TEST_F(BestScoreTest, FolderThatCannotBeMadeGivesOneLine) {
    // A plain file where the folder should be.
    fs::create_directories(folder.parent_path());
    writeFile(folder, "not a folder");
    BestScore best(folder.string());
    StderrCapture errors;
    best.load();
    EXPECT_TRUE(best.record(7));
    EXPECT_EQ(best.best(), 7u);
    const std::string text = errors.text();
    EXPECT_EQ(text.rfind("Best score could not be saved: folder '" + folder.string() + "'", 0), 0u)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

} // namespace
