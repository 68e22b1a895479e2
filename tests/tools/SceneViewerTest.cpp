// The viewer's application on the virtual display: loading any scene file, and loading it
// again in the same window when it or an include changes on disk.
#include "tools/view/SceneViewer.h"
#include "engine/core/World.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace zeph;
using namespace zeph::game;

namespace {

// Fixture around one viewer, a scene file in a temporary directory and a fake clock. Tests rewrite
// files, drive the viewer through ticks, frames or a direct reloadIfChanged(), then look at the
// root. A reload is two-staged: the root first points at the viewer's own transition object, and
// finishSwitch() carries it on to the new scene.
class SceneViewerTest : public testing::Test {
protected:
    // The viewer's window exists once the viewer is constructed, before open(), so its OpenGL
    // context can be made current here for everything the test body draws or reads back.
    void SetUp() override {
        registerGameNodeTypes();
        ASSERT_TRUE(viewer.window.setActive(true));
    }

    void TearDown() override {
        // A test may end with a switch still pending. The root then points at the transition
        // object, a member of the viewer that was not allocated with new, so deleting it would be
        // undefined behaviour. The switch has to finish before the delete.
        finishSwitch();
        delete viewer.root.load();
        // Leaves no dangling pointer for the viewer's destructor. In tests where open() fails the
        // root is already null, and deleting null does nothing.
        viewer.root = nullptr;
    }

    // Rewrites `name` and moves its modification time past the one the viewer noted.
    void rewrite(const std::string& name, const std::string& text) {
        const std::string path = dir.write(name, text);
        // The write itself stamps the file with the current time. Two seconds on top keep it from
        // matching the time of a file that was written without this shift just before the viewer
        // noted it.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                   std::chrono::seconds(2));
    }

    // Runs the ticks of one check interval.
    void runCheckInterval() {
        // After one full run the viewer stands at the start of a new interval, which the first
        // test relies on when it counts ticks up to the next check.
        for (int i = 0; i < SceneViewer::kCheckInterval; ++i) {
            viewer.runTick();
        }
    }

    // Completes a pending scene switch: its blank frame is drawn, then the next tick installs
    // the new scene.
    void finishSwitch() {
        // With no switch pending this does nothing, so TearDown can call it after each test.
        if (viewer.root.load() == &viewer.transition) {
            viewer.renderFrame(frameClock);
            viewer.runTick();
        }
    }

    // The identifier of the root's first child, "" when there is none.
    std::string firstChild() {
        // Takes the atomic root once, so that the null check and the access below use the same
        // pointer.
        Node* root = viewer.root;
        if (root == nullptr || root->children.empty()) {
            return "";
        }
        return root->children.front()->identifier;
    }

    // The engine's own files (the light map's shaders) are found from the repository's root.
    WorkingDirectory sourceDirectory{ZEPH_SOURCE_DIR};
    // Members are built in declaration order and destroyed in reverse. The directory must precede
    // the scene file written into it, and the scene path and the clock must precede the viewer
    // that receives them. The clock also has to outlive the viewer, which was given its address.
    TempDir dir;
    std::string scene = dir.write("scene.json", R"({ "children": [ { "identifier": "first" } ] })");
    FakeTickClock clock;
    SceneViewer viewer{scene, &clock};
    sf::Clock frameClock;
};

TEST_F(SceneViewerTest, ReloadsTheChangedFileInTheSameWindowAtTheNextCheck) {
    ASSERT_TRUE(viewer.open());
    // Kept for comparing addresses and not dereferenced later, since the reload replaces this
    // scene.
    Node* const first = viewer.root;
    ASSERT_EQ(firstChild(), "first");

    runCheckInterval();
    EXPECT_EQ(viewer.root.load(), first) << "nothing changed, nothing reloaded";

    rewrite("scene.json", R"({ "gravity": [0, 5], "children": [ { "identifier": "second" } ] })");
    // Starts after open(), so the exact comparison at the end covers the output of the reload
    // alone.
    StderrCapture capture;
    // Runs one tick less than an interval: with an interval of 3 this would be two ticks, and the
    // single runTick() after the loop would be the third, which does the check.
    for (int i = 0; i + 1 < SceneViewer::kCheckInterval; ++i) {
        viewer.runTick();
    }
    EXPECT_EQ(viewer.root.load(), first) << "the files are only looked at once per interval";
    viewer.runTick();
    // The check has loaded the file, but the new scene is not the root yet; the transition stands
    // in until a frame has been drawn.
    EXPECT_EQ(viewer.root.load(), &viewer.transition);
    finishSwitch();

    ASSERT_NE(viewer.root.load(), first);
    EXPECT_EQ(firstChild(), "second");
    auto* world = dynamic_cast<World*>(viewer.root.load());
    ASSERT_NE(world, nullptr);
    // Gravity belongs to the root and not to a child, so this shows that the root's own settings
    // are taken from the new file too.
    EXPECT_FLOAT_EQ(world->physics->GetGravity().y, 5.0f);
    EXPECT_TRUE(viewer.window.isOpen());
    EXPECT_TRUE(viewer.running);
    EXPECT_EQ(capture.text(), "Reloaded " + scene + "\n");
}

TEST_F(SceneViewerTest, AChangedIncludeReloadsTheSceneWithItsNewContent) {
    // The child has nothing but a childData path, so the identifier that firstChild() returns can
    // come only from part.json.
    rewrite("scene.json",
            R"({ "children": [ { "childData": ")" + dir.file("part.json") + R"(" } ] })");
    dir.write("part.json", R"({ "identifier": "old part" })");
    ASSERT_TRUE(viewer.open());
    ASSERT_EQ(firstChild(), "old part");

    rewrite("part.json", R"({ "identifier": "new part" })");
    // Calling the check directly skips the tick counting. True means that a reload was started;
    // the root is still the transition until finishSwitch().
    EXPECT_TRUE(viewer.reloadIfChanged());
    finishSwitch();
    EXPECT_EQ(firstChild(), "new part");
    EXPECT_FALSE(viewer.reloadIfChanged()) << "one change, one reload";
}

TEST_F(SceneViewerTest, ABrokenSaveKeepsTheSceneShownUntilTheFileLoadsAgain) {
    ASSERT_TRUE(viewer.open());
    Node* const first = viewer.root;

    // Cut off inside the children array, as a half-written save would be, so the file does not
    // parse.
    rewrite("scene.json", R"({ "children": [ )");
    {
        StderrCapture capture;
        EXPECT_FALSE(viewer.reloadIfChanged());
        EXPECT_NE(capture.text().find("Could not reload " + scene +
                                      ", still showing the previous scene\n"),
                  std::string::npos)
            << capture.text();
    }
    // A failed load does not begin a switch: the root is the old scene itself and not the
    // transition.
    EXPECT_EQ(viewer.root.load(), first);
    EXPECT_FALSE(viewer.reloadIfChanged()) << "the broken file is not retried until it changes";

    rewrite("scene.json", R"({ "children": [ { "identifier": "fixed" } ] })");
    EXPECT_TRUE(viewer.reloadIfChanged());
    finishSwitch();
    EXPECT_EQ(firstChild(), "fixed");
}

TEST_F(SceneViewerTest, EveryLoadAndReloadPrintsTheCheckersLinesBesideTheEnginesOwn) {
    // A wrong type for despawn is reported but does not stop the load, so open() still succeeds.
    rewrite("scene.json", R"({ "children": [ { "identifier": "first", "despawn": "soon" } ] })");
    {
        StderrCapture capture;
        ASSERT_TRUE(viewer.open());
        // Searches instead of comparing the whole output, because the engine may print lines of
        // its own. Column 53 is the opening quote of "soon", the value and not its key.
        EXPECT_NE(capture.text().find(scene +
                                      ":1:53: children[0].despawn: should be a number, not a "
                                      "string\n"),
                  std::string::npos)
            << capture.text();
    }
    rewrite("scene.json",
            R"({ "children": [ { "identifier": "second", "body": { "type": "Static" } } ] })");
    // A fresh capture, without the lines of the first load; otherwise the check that despawn is
    // absent would find the old report.
    StderrCapture capture;
    ASSERT_TRUE(viewer.reloadIfChanged());
    finishSwitch();
    EXPECT_EQ(firstChild(), "second");
    const std::string text = capture.text();
    const std::string checkerLine =
        scene + ":1:61: children[0].body.type: unknown body type \"Static\" (the engine makes "
                "the body static), did you mean \"static\"?\n";
    EXPECT_NE(text.find(checkerLine), std::string::npos) << text;
    EXPECT_NE(text.find("Reloaded " + scene + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("despawn"), std::string::npos) << "only the file as it is now is checked";
}

// The window's pixel at (x, y) as last displayed.
sf::Color windowPixel(sf::RenderWindow& window, unsigned x, unsigned y) {
    sf::Texture shot;
    // Copying a window into a texture needs a texture at least as large as the window. The
    // coordinates passed in must lie inside the window, as getPixel() does not check them.
    if (!shot.create(window.getSize().x, window.getSize().y)) {
        // Differs from red, blue and white, so a failed copy cannot satisfy a comparison that
        // expects one of these.
        return sf::Color::Transparent;
    }
    shot.update(window);
    return shot.copyToImage().getPixel(x, y);
}

TEST_F(SceneViewerTest, AnEditedPictureIsShownAfterTheReload) {
    // Saves under the same name each time, so the path in the scene file stays valid while the
    // picture behind it changes. The time is shifted as in rewrite().
    auto fill = [&](sf::Color color) {
        const std::string path =
            saveImage(dir, "picture.png", 8, 8, [color](unsigned, unsigned) { return color; });
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                   std::chrono::seconds(2));
        return path;
    };
    const std::string picture = fill(sf::Color::Red);
    rewrite("scene.json", R"({ "light": { "enabled": false }, "children": [ { "type": "sprite",
        "position": [ 100, 100 ], "size": [ 200, 200 ], "sprite": { "texture": ")" +
                              picture + R"(" } } ] })");
    ASSERT_TRUE(viewer.open());
    // The scene names the picture as a texture, which must be enough to have it watched although
    // it is no childData include.
    const std::vector<std::string>& watched = viewer.watcher().files();
    EXPECT_NE(std::find(watched.begin(), watched.end(), picture), watched.end());
    viewer.renderFrame(frameClock);
    // The sprite's position is its upper left corner: it covers 100 to 300 on both axes, so (200,
    // 200) is its middle and (50, 50) lies outside.
    EXPECT_EQ(windowPixel(viewer.window, 200, 200), sf::Color::Red);

    // Only the picture changes; the scene file stays as it is.
    fill(sf::Color::Blue);
    StderrCapture capture;
    ASSERT_TRUE(viewer.reloadIfChanged());
    finishSwitch();
    // finishSwitch() drew the blank frame and installed the scene; a second frame is needed before
    // the new scene is on the window.
    viewer.renderFrame(frameClock);
    // The path is unchanged, so a texture kept from the first load would still show red here.
    EXPECT_EQ(windowPixel(viewer.window, 200, 200), sf::Color::Blue);
    EXPECT_EQ(windowPixel(viewer.window, 50, 50), sf::Color::White) << "outside the sprite";
}

// A game of its own may stand its view upright: the viewer made with that view opens its
// window at that size and shows the scene's lower right corner, which the default view (1024 x
// 576) would leave outside the window.
TEST_F(SceneViewerTest, ShowsTheSceneThroughTheGamesOwnView) {
    const std::string picture =
        saveImage(dir, "red.png", 8, 8, [](unsigned, unsigned) { return sf::Color::Red; });
    const std::string upright = dir.write("upright.json",
                                          R"({ "light": { "enabled": false }, "children": [
        { "type": "sprite", "position": [ 440, 600 ], "size": [ 200, 200 ],
          "sprite": { "texture": ")" + picture +
                                              R"(" } } ] })");
    // A second viewer beside the fixture's, with its own window; its context has to be made
    // current before it loads and draws.
    SceneViewer tall{upright, sf::Vector2u(480, 640), &clock};
    ASSERT_TRUE(tall.window.setActive(true));
    ASSERT_TRUE(tall.open());
    tall.renderFrame(frameClock);

    EXPECT_EQ(tall.viewSize(), sf::Vector2u(480, 640));
    EXPECT_EQ(tall.window.getSize(), sf::Vector2u(480, 640));
    // The sprite starts at (440, 600), so the 480 x 640 window shows its first 40 x 40 pixels, and
    // (460, 620) is the middle of that part.
    EXPECT_EQ(windowPixel(tall.window, 460, 620), sf::Color::Red);
    EXPECT_NE(windowPixel(tall.window, 20, 20), sf::Color::Red);
    // TearDown frees just the fixture's viewer, so this scene is deleted here, while its window's
    // context is still current.
    delete tall.root.load();
    tall.root = nullptr;
    // Hands the context back to the fixture's window before TearDown deletes that viewer's scene.
    ASSERT_TRUE(viewer.window.setActive(true));
}

TEST_F(SceneViewerTest, AMissingFileIsNotOpenedAndTheLoaderSaysWhy) {
    SceneViewer missing{dir.file("missing.json"), &clock};
    StderrCapture capture;
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.root.load(), nullptr);
    EXPECT_NE(capture.text().find("missing.json"), std::string::npos) << capture.text();
}

// One scene file and what it must load as: whether the root is a Level, and the identifier of its
// first child.
struct KindCase {
    const char* name;
    const char* json;
    bool level;
    const char* firstChild;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of the
// struct's raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class SceneKindTest : public SceneViewerTest, public testing::WithParamInterface<KindCase> {};

TEST_P(SceneKindTest, LoadsEachKindOfSceneFileUnderAWorld) {
    rewrite("scene.json", GetParam().json);
    ASSERT_TRUE(viewer.open());
    Node* root = viewer.root;
    ASSERT_NE(dynamic_cast<World*>(root), nullptr);
    // The root must be a World in all cases, so a level has to pass both casts. A file holding a
    // single node gets a World around it, with the node as first child.
    EXPECT_EQ(dynamic_cast<Level*>(root) != nullptr, GetParam().level);
    EXPECT_EQ(firstChild(), GetParam().firstChild);
    EXPECT_EQ(root->sourceFile, scene);
}

// The level case alone has an "objects" list and expects a Level.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneKindTest,
    testing::Values(
        KindCase{"level", R"({ "objects": [], "children": [ { "identifier": "in level" } ] })",
                 true, "in level"},
        KindCase{"world", R"({ "size": [100, 100], "children": [ { "identifier": "in world" } ] })",
                 false, "in world"},
        KindCase{"single node", R"({ "type": "node", "identifier": "alone" })", false, "alone"},
        KindCase{"single game node", R"({ "type": "bar", "identifier": "energy" })", false,
                 "energy"}),
    [](const testing::TestParamInfo<KindCase>& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces: "single game node" becomes "single_game_node".
        for (char& c : name) {
            if (c == ' ') {
                c = '_';
            }
        }
        return name;
    });

TEST_F(SceneViewerTest, AFileThatIsNoObjectIsRefused) {
    rewrite("scene.json", "[ 1, 2 ]");
    StderrCapture capture;
    EXPECT_FALSE(viewer.open());
    // Compares the whole output, so the order counts: the checker's line with its position comes
    // before the loader's refusal.
    EXPECT_EQ(capture.text(), scene +
                                  ":1:1: (root): should be an object, not an array\n"
                                  "Scene file '" +
                                  scene + "' does not hold an object\n");
}

} // namespace
