// Which files a scene is made of, and when the viewer has to load it again.
#include "tools/view/SceneWatcher.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zeph;

namespace {

// A scene text and the include paths expected from it, in order and spelled as in the text.
struct IncludeCase {
    const char* name;
    const char* json;
    std::vector<std::string> files;
};

// Lets GoogleTest show the case's name in place of the struct's bytes.
void PrintTo(const IncludeCase& c, std::ostream* os) {
    *os << c.name;
}

class IncludedFilesTest : public testing::TestWithParam<IncludeCase> {};

TEST_P(IncludedFilesTest, ListsEveryChildDataFileInDocumentOrder) {
    // Works on the parsed text alone, so the files named in the cases need not exist.
    EXPECT_EQ(includedFiles(parseJson(GetParam().json)), GetParam().files);
}

// In the nested case a.json comes before b.json because a node's own childData is listed ahead of
// those of its children, and the ui list follows the children. An inline object contributes no
// path itself, but the paths inside it count.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncludedFilesTest,
    testing::Values(
        IncludeCase{"none", R"({ "size": [1, 2], "children": [ { "type": "node" } ] })", {}},
        IncludeCase{"nested children and the ui overlay",
                    R"({ "children": [ { "childData": "a.json",
                                         "children": [ { "childData": "b.json" } ] } ],
                         "ui": [ { "childData": "c.json" } ] })",
                    {"a.json", "b.json", "c.json"}},
        IncludeCase{"an inline childData object is searched, not listed",
                    R"({ "children": [ { "childData": { "children": [
                           { "childData": "deep.json" } ] } } ] })",
                    {"deep.json"}},
        IncludeCase{"a childData of another type is no file",
                    R"({ "children": [ { "childData": 3 }, { "childData": null },
                                       { "childData": [ "x.json" ] } ] })",
                    {}},
        IncludeCase{"a scene that is no object", R"([ "childData", "a.json" ])", {}}),
    [](const testing::TestParamInfo<IncludeCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            // The cast matters: passing a negative char to isalnum is undefined behaviour. Since
            // each other character turns into an underscore, case names must still differ after
            // the replacement.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// Builds small include graphs on disk. Since write() puts full paths into the files, results can
// be compared directly with dir.file().
class SceneFilesTest : public testing::Test {
protected:
    // Writes `name` into the temporary directory, with its includes spelled relative to it.
    std::string write(const std::string& name, const std::vector<std::string>& includes) {
        std::string children;
        for (const std::string& include : includes) {
            // The comma goes before each entry except the first, when the list is still empty. No
            // includes at all give an empty children array, which is valid too.
            children += std::string(children.empty() ? "" : ",") + R"({ "childData": ")" +
                        dir.file(include) + "\" }";
        }
        // The leading comment line makes each of these files depend on the parser accepting
        // comments; if it did not, no include would be followed.
        return dir.write(name, "// comments are allowed\n{ \"children\": [" + children + "] }");
    }

    TempDir dir;
};

TEST_F(SceneFilesTest, FollowsIncludesThroughIncludedFilesEachFileOnce) {
    // The graph has a duplicate (a.json twice), a shared include (c.json) and two cycles: the
    // scene with b.json, and a.json with c.json. The search must remember the files it has seen to
    // come to an end.
    const std::string scene = write("scene.json", {"a.json", "b.json", "a.json"});
    write("a.json", {"c.json"});
    write("b.json", {"c.json", "scene.json"});
    write("c.json", {"a.json"});

    // Both includes of the scene come before c.json, so the search goes level by level; going
    // depth first would put c.json ahead of b.json.
    EXPECT_EQ(sceneFiles(scene),
              (std::vector<std::string>{scene, dir.file("a.json"), dir.file("b.json"),
                                        dir.file("c.json")}));
}

TEST_F(SceneFilesTest, ListsMissingAndBrokenFilesWithoutFollowingThemAndPrintsNothing) {
    const std::string scene = write("scene.json", {"missing.json", "broken.json"});
    // The text names never.json but is cut off before its brackets close. As it does not parse,
    // never.json must not appear in the list.
    dir.write("broken.json", R"({ "children": [ { "childData": "never.json" )");

    StderrCapture capture;
    EXPECT_EQ(sceneFiles(scene),
              (std::vector<std::string>{scene, dir.file("missing.json"), dir.file("broken.json")}));
    // A file that is missing or half saved is an expected state here, so it must not produce
    // output.
    EXPECT_EQ(capture.text(), "");
}

TEST_F(SceneFilesTest, AMissingSceneFileIsTheOnlyFile) {
    // The scene's own path heads the list even when there is nothing to read, so a watcher has
    // something to wait for.
    EXPECT_EQ(sceneFiles(dir.file("nothing.json")),
              std::vector<std::string>{dir.file("nothing.json")});
}

// What happens to the files after the watcher noted their times, and whether that counts as a
// change of the scene.
struct ChangeCase {
    // Shown in messages and, with other characters replaced, used as the test's name.
    const char* name;
    const char* touched; // file whose modification time moves forward, or null
    const char* removed; // file deleted, or null
    const char* created; // file written, or null
    // The answer expected from changed() after the step above.
    bool changed;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// A scene with an include, an include of that include and a missing include, watched.
class WatchedSceneTest : public SceneFilesTest {
protected:
    void SetUp() override {
        // absent.json is named here but deliberately not written, so the watcher has a missing
        // include from the start.
        write("scene.json", {"part.json", "absent.json"});
        write("part.json", {"inner.json"});
        write("inner.json", {});
        dir.write("unrelated.json", "{}");
        // The watcher is a member and is built before these files exist. Without this rescan the
        // writes above would themselves count as changes.
        watcher.rescan();
    }

    void touch(const std::string& name) {
        // Moves the time without altering the content, so a change is seen by time alone. The file
        // must exist, as last_write_time throws otherwise.
        const std::string path = dir.file(name);
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                   std::chrono::seconds(2));
    }

    SceneWatcher watcher{dir.file("scene.json")};
};

// WatchedSceneTest already brings testing::Test, so the parameter is added as a separate
// interface.
class SceneWatcherTest : public WatchedSceneTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(SceneWatcherTest, TellsAChangeOfAnyFileOfTheScene) {
    const ChangeCase& c = GetParam();
    // Makes sure that a change reported below stems from the step of this case and not from the
    // setup.
    ASSERT_FALSE(watcher.changed());
    if (c.touched != nullptr) {
        touch(c.touched);
    }
    if (c.removed != nullptr) {
        std::filesystem::remove(dir.file(c.removed));
    }
    if (c.created != nullptr) {
        dir.write(c.created, "{}");
    }
    EXPECT_EQ(watcher.changed(), c.changed);
    // Asking again changes nothing; noting the times again settles it.
    EXPECT_EQ(watcher.changed(), c.changed);
    // This holds for deleted files as well: the rescan notes them as absent, and being still
    // absent is then no change.
    watcher.rescan();
    EXPECT_FALSE(watcher.changed());
}

// Missing files take part in both directions: an include that disappears and one that appears each
// count as a change, while a file outside the include graph does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneWatcherTest,
    testing::Values(ChangeCase{"nothing", nullptr, nullptr, nullptr, false},
                    ChangeCase{"scene file", "scene.json", nullptr, nullptr, true},
                    ChangeCase{"include", "part.json", nullptr, nullptr, true},
                    ChangeCase{"include of an include", "inner.json", nullptr, nullptr, true},
                    ChangeCase{"file the scene does not use", "unrelated.json", nullptr, nullptr,
                               false},
                    ChangeCase{"include deleted", nullptr, "inner.json", nullptr, true},
                    ChangeCase{"scene file deleted", nullptr, "scene.json", nullptr, true},
                    ChangeCase{"missing include created", nullptr, nullptr, "absent.json", true}),
    [](const testing::TestParamInfo<ChangeCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST_F(WatchedSceneTest, RescanWatchesIncludesAddedSinceAndDropsRemovedOnes) {
    // Replaces the include of inner.json by one of added.json, so one edit both adds a file and
    // drops one.
    write("part.json", {"added.json"});
    touch("part.json");
    write("added.json", {});
    EXPECT_TRUE(watcher.changed());
    watcher.rescan();
    // added.json comes last because it is an include of an include, behind the two that the scene
    // names itself.
    EXPECT_EQ(watcher.files(),
              (std::vector<std::string>{dir.file("scene.json"), dir.file("part.json"),
                                        dir.file("absent.json"), dir.file("added.json")}));

    // inner.json still exists on disk, but no file of the scene includes it now, so its new time
    // must go unnoticed.
    touch("inner.json");
    EXPECT_FALSE(watcher.changed());
    touch("added.json");
    EXPECT_TRUE(watcher.changed());
}

TEST_F(WatchedSceneTest, FilesWatchedBesideTheIncludesTellWhichOfThemChanged) {
    // The content is no real picture or font; the watcher needs just the files' times.
    dir.write("picture.png", "not really a picture");
    dir.write("font.ttf", "not really a font");
    // Beside two plain files the list holds part.json, already watched as an include, and
    // later.png, which does not exist yet. The first must not be listed twice, and the second must
    // be kept all the same.
    const std::vector<std::string> named = {dir.file("picture.png"), dir.file("font.ttf"),
                                            dir.file("part.json"), dir.file("later.png")};
    watcher.rescan(named);
    EXPECT_EQ(watcher.files(),
              (std::vector<std::string>{dir.file("scene.json"), dir.file("part.json"),
                                        dir.file("absent.json"), dir.file("inner.json"),
                                        dir.file("picture.png"), dir.file("font.ttf"),
                                        dir.file("later.png")}));
    EXPECT_TRUE(watcher.changedFiles().empty());

    touch("picture.png");
    touch("part.json");
    dir.write("later.png", "appeared");
    // The result follows the order of files() and not that of the changes: picture.png was touched
    // first, yet part.json stands ahead of it. later.png counts because it was noted as missing.
    EXPECT_EQ(watcher.changedFiles(),
              (std::vector<std::string>{dir.file("part.json"), dir.file("picture.png"),
                                        dir.file("later.png")}));

    // Adding files keeps the times noted for the others.
    watcher.watchAlso({dir.file("font.ttf"), dir.file("sheet.json")});
    // font.ttf is already watched and is not added again; sheet.json is new and goes to the end.
    EXPECT_EQ(watcher.files().back(), dir.file("sheet.json"));
    // Still the three from before: noting times afresh for the whole list would have lost them,
    // and sheet.json was already missing when it was added, so it is no change.
    EXPECT_EQ(watcher.changedFiles().size(), 3u);
    watcher.rescan(named);
    EXPECT_TRUE(watcher.changedFiles().empty());
}

} // namespace
