// Telling plain files from pipes, devices and directories without opening them.
#include "engine/scene/FileCheck.h"
#include "scene/SceneTestSupport.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>

using namespace zeph;

namespace {

// One row of the table below. The capitalised words stand for files that exist only once the test
// body has created them; other paths are passed on as written.
struct FileKindCase {
    const char* name;
    // Path to check; "PIPE" is a named pipe, "LINK_TO_PIPE" a symbolic link to it, "FILE" a
    // small JSON file and "LINK_TO_FILE" a link to that.
    const char* path;
    bool regular;
    // Expected errno value, or 0 for a regular file.
    int error;
};

void PrintTo(const FileKindCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckRegularFile : public testing::TestWithParam<FileKindCase> {};

TEST_P(CheckRegularFile, TellsPlainFilesFromEverythingElseWithoutOpening) {
    const FileKindCase& c = GetParam();
    NamedPipe pipe("scene.json");
    const std::filesystem::path dir = std::filesystem::path(pipe.path()).parent_path();
    const std::string file = (dir / "plain.json").string();
    // The unnamed stream closes at the end of this statement, so the content is written before the
    // check runs.
    std::ofstream(file) << "{}";
    std::filesystem::create_symlink(pipe.path(), dir / "pipe-link.json");
    std::filesystem::create_symlink(file, dir / "file-link.json");

    std::string path = c.path;
    if (path == "PIPE") {
        path = pipe.path();
    } else if (path == "LINK_TO_PIPE") {
        path = (dir / "pipe-link.json").string();
    } else if (path == "FILE") {
        path = file;
    } else if (path == "LINK_TO_FILE") {
        path = (dir / "file-link.json").string();
    }
    // No row expects -1, so the check has to set the error on success too.
    int error = -1;
    bool regular = true;
    // Opening a named pipe for reading normally waits for a writer, so a check that opened the
    // path would hang on the pipe rows.
    EXPECT_FALSE(pipe.blocks([&] { regular = checkRegularFile(path, error); }));
    EXPECT_EQ(regular, c.regular);
    EXPECT_EQ(error, c.error);
}

// Links give the result of their target. Directories have their own error, while pipes and devices
// share EINVAL. The last argument names each case, and GoogleTest needs those names to be unique
// and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CheckRegularFile,
    testing::Values(FileKindCase{"PlainFile", "FILE", true, 0},
                    FileKindCase{"LinkToPlainFile", "LINK_TO_FILE", true, 0},
                    FileKindCase{"NamedPipe", "PIPE", false, EINVAL},
                    FileKindCase{"LinkToNamedPipe", "LINK_TO_PIPE", false, EINVAL},
                    FileKindCase{"Device", "/dev/null", false, EINVAL},
                    FileKindCase{"Directory", "/tmp", false, EISDIR},
                    FileKindCase{"Missing", "/no/such/file.json", false, ENOENT},
                    FileKindCase{"EmptyName", "", false, ENOENT}),
    [](const testing::TestParamInfo<FileKindCase>& info) { return std::string(info.param.name); });

} // namespace
