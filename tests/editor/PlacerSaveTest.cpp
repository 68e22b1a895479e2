// What the placer's save does when out.json cannot be replaced: the line it prints, the earlier
// out.json byte for byte, the placed objects kept for a later save. On real file systems: a
// small tmpfs for the full disk, a file size limit, a named pipe and hard links.
#include "editor/PlacerTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/editor/ObjectPlacer.h"
#include "engine/editor/StyledJson.h"
#include "engine/scene/NodeFactory.h"
#include "support/SmallFilesystem.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zeph;

namespace zeph {
namespace {

namespace fs = std::filesystem;

// A placer of "crate.json" in a World without application, working in `folder`, which gets a
// copy of the object file.
class PlacerIn {
public:
    explicit PlacerIn(const fs::path& folder) : workingDirectory(folder) {
        fs::copy_file(ScratchFolder::placerFixture("crate.json"), folder / "crate.json");
        Json::Value description =
            parseJson(R"({"type": "objectPlacer", "objects": ["crate.json"]})");
        placer = dynamic_cast<ObjectPlacer*>(createNode(&world, description));
        EXPECT_NE(placer, nullptr);
        world.addChild(placer);
    }
    // The teardown's own save is not what these tests look at.
    ~PlacerIn() { placer->document = parseJson(R"({"children": []})"); }

    // Commits `count` more objects (and holds one more).
    void place(int count) {
        for (int i = 0; i <= count; ++i) {
            placer->placeAt(static_cast<float>(10 * i), static_cast<float>(i));
        }
    }

    // Saves; the line on standard error in `message`.
    bool save(std::string& message) {
        StderrCapture capture;
        const bool saved = placer->save();
        message = capture.text();
        return saved;
    }

    WorkingDirectory workingDirectory;
    World world{nullptr};
    ObjectPlacer* placer = nullptr;
};

std::string savedDocument(const ObjectPlacer& placer) {
    return styledJson(placer.document) + "\n";
}

std::size_t styledSize(const ObjectPlacer& placer) {
    return savedDocument(placer).size();
}

// A hard link planted at "out.json.tmp" (the name an earlier version wrote through) shares
// out.json's content. A full disk must leave both exactly as they were.
TEST(PlacerSaveTest, AFullDiskLeavesOutJsonAndALinkToItByteForByte) {
    SmallFilesystem disk("size=64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.reason();
    }
    PlacerIn in(disk.path());
    std::string message;
    in.place(2);
    ASSERT_TRUE(in.save(message)) << message;
    const std::string earlier = fileContent("out.json");
    ASSERT_GT(earlier.size(), 100u);
    ASSERT_EQ(::link("out.json", "out.json.tmp"), 0);

    in.place(60);
    const std::string document = savedDocument(*in.placer);
    ASSERT_EQ(disk.fillWithData("filler"), ENOSPC);
    EXPECT_FALSE(in.save(message));
    EXPECT_EQ(message, "Could not write out file: No space left on device\n");
    EXPECT_EQ(fileContent("out.json"), earlier);
    EXPECT_EQ(fileContent("out.json.tmp"), earlier);
    EXPECT_EQ(namesIn("."),
              (std::vector<std::string>{"crate.json", "filler", "out.json", "out.json.tmp"}))
        << "no temporary file left behind";
    EXPECT_EQ(savedDocument(*in.placer), document) << "the placed objects stay";

    // With room again the same objects are saved; the link keeps the earlier content.
    fs::remove("filler");
    EXPECT_TRUE(in.save(message)) << message;
    EXPECT_EQ(fileContent("out.json"), savedDocument(*in.placer));
    EXPECT_EQ(fileContent("out.json.tmp"), earlier);
}

// A named pipe planted at "out.json.tmp" is never opened: the save neither waits for a reader
// nor writes into it. The test holds the pipe's reading end open so that writing into the
// pipe shows as a failure instead of blocking.
TEST(PlacerSaveTest, ANamedPipeAtTheOldTemporaryNameIsLeftAlone) {
    ScratchFolder scratch;
    PlacerIn in(scratch.path());
    in.place(1);
    ASSERT_EQ(::mkfifo("out.json.tmp", 0644), 0);
    const int reader = ::open("out.json.tmp", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    std::string message;
    testing::internal::CaptureStdout();
    const bool saved = in.save(message);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Successfully saved to out.json\n");
    EXPECT_TRUE(saved);
    EXPECT_EQ(message, "");
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the pipe";
    ::close(reader);
    EXPECT_TRUE(fs::is_regular_file("out.json"));
    EXPECT_TRUE(fs::is_fifo("out.json.tmp"));
    EXPECT_EQ(fileContent("out.json"), savedDocument(*in.placer));
}

// Under a file size limit the write fails with EFBIG and one line; the process is not ended
// by SIGXFSZ, whose default action would end it. The save runs in a child process that keeps
// the default action, as the game does; it exits with 0 only when the save failed with the
// exact line and kept the placed objects.
TEST(PlacerSaveTest, AFileSizeLimitFailsTheSaveWithOneLineAndEndsNothing) {
    ScratchFolder scratch;
    PlacerIn in(scratch.path());
    std::string message;
    in.place(1);
    ASSERT_TRUE(in.save(message)) << message;
    const std::string earlier = fileContent("out.json");
    in.place(60);
    ASSERT_GT(styledSize(*in.placer), 4096u);

    EXPECT_EXIT(
        {
            const std::string document = savedDocument(*in.placer);
            // As `ulimit -f 4`: files may grow to 4 KiB.
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::string line;
            const bool saved = in.save(line);
            const bool kept = savedDocument(*in.placer) == document;
            if (saved || !kept || line != "Could not write out file: File too large\n") {
                ::write(2, line.data(), line.size());
                ::_exit(1);
            }
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileContent("out.json"), earlier);
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"crate.json", "out.json"}));
}

// No file can be made (the file system has no inodes left): the save says so and changes
// nothing.
TEST(PlacerSaveTest, ATemporaryFileThatCannotBeMadeLeavesTheOldOutJson) {
    SmallFilesystem disk("nr_inodes=32");
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.reason();
    }
    PlacerIn in(disk.path());
    std::string message;
    in.place(1);
    ASSERT_TRUE(in.save(message)) << message;
    const std::string earlier = fileContent("out.json");
    in.place(1);
    ASSERT_EQ(disk.fillWithFiles("f"), ENOSPC);
    const std::vector<std::string> names = namesIn(".");

    EXPECT_FALSE(in.save(message));
    EXPECT_EQ(message, "Could not open out file: No space left on device\n");
    EXPECT_EQ(fileContent("out.json"), earlier);
    EXPECT_EQ(namesIn("."), names);
}

// The new file is written but cannot take out.json's place (a folder holds the name): the line
// names the step that failed, nothing is left behind and the objects stay for a later save.
TEST(PlacerSaveTest, AFailedRenameIsReportedAsTheRename) {
    ScratchFolder scratch;
    PlacerIn in(scratch.path());
    in.place(1);
    const std::string document = savedDocument(*in.placer);
    fs::create_directory("out.json");
    std::string message;
    EXPECT_FALSE(in.save(message));
    EXPECT_EQ(message, "Could not rename the written file to out.json: Is a directory\n");
    EXPECT_TRUE(fs::is_directory("out.json"));
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"crate.json", "out.json"}));
    EXPECT_EQ(savedDocument(*in.placer), document);

    fs::remove("out.json");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(in.save(message)) << message;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Successfully saved to out.json\n");
    EXPECT_EQ(fileContent("out.json"), savedDocument(*in.placer));
}

// A program that reads its data from another folder than the one it was started in (an
// installed game's read-only /usr/share/zeph) gives the application an output folder: out.json
// goes there, and the console names the whole path. Without one, the working directory as ever.
TEST(PlacerSaveTest, TheApplicationsOutputFolderTakesOutJson) {
    ScratchFolder data;
    ScratchFolder started;
    data.copyFixtures({"crate.json"});
    WorkingDirectory workingDirectory(data.path());
    for (const bool elsewhere : {true, false}) {
        Application application;
        application.outputFolder = elsewhere ? started.path().string() : "";
        World scene(&application);
        auto* placer = dynamic_cast<ObjectPlacer*>(createNode(
            &scene, parseJson(R"({"type": "objectPlacer", "objects": ["crate.json"]})")));
        ASSERT_NE(placer, nullptr);
        scene.addChild(placer);
        placer->placeAt(10.f, 20.f);
        placer->placeAt(30.f, 40.f);
        const fs::path expected = elsewhere ? started.path() / "out.json" : "out.json";
        testing::internal::CaptureStdout();
        EXPECT_TRUE(placer->save());
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Successfully saved to " + expected.string() + "\n");
        EXPECT_EQ(fileContent(expected), savedDocument(*placer));
        EXPECT_EQ(fs::exists(data.path() / "out.json"), !elsewhere);
        placer->document = parseJson(R"({"children": []})");
    }
}

// Object files that hold a placer (at the top or further down) are not placed: each placed
// placer would hear the same clicks and place again. Clicks go through the application's
// listener lists as the window's events do.
TEST(PlacerPlacingTest, AnObjectFileHoldingAPlacerIsNotPlaced) {
    ScratchFolder scratch;
    WorkingDirectory workingDirectory(scratch.path());
    writeFile("p.json", R"({"type": "objectPlacer", "objects": ["p.json"]})");
    writeFile("q.json",
              R"({"type": "node", "children": [{"type": "objectPlacer", "objects": ["q.json"]}]})");
    const struct { const char* file; } cases[] = {{"p.json"}, {"q.json"}};
    for (const auto& test : cases) {
        Application application;
        {
            World scene(&application);
            Json::Value description = parseJson(std::string(R"({"type": "objectPlacer",
                                                 "objects": [")") +
                                                test.file + "\"]}");
            auto* placer = dynamic_cast<ObjectPlacer*>(createNode(&scene, description));
            ASSERT_NE(placer, nullptr);
            scene.addChild(placer);

            sf::Event click{};
            click.type = sf::Event::MouseButtonPressed;
            click.mouseButton.button = sf::Mouse::Right;
            StderrCapture capture;
            application.handleEvent(click);
            application.handleEvent(click);
            const std::string line = std::string("Object file '") + test.file +
                                     "' holds an object placer; placers do not place placers\n";
            EXPECT_EQ(capture.text(), line + line) << test.file;
            EXPECT_EQ(placer->held, nullptr);
            EXPECT_TRUE(placer->children.empty());
            EXPECT_EQ(application.mouseListeners.size(), 1u);
            EXPECT_EQ(application.keyListeners.size(), 1u);
        }
        EXPECT_TRUE(application.mouseListeners.empty());
    }
}

} // namespace
} // namespace zeph
