// The placer in the running program: a real window on the display, both threads running, and
// the designer's clicks and keys sent through the X server with xdotool.

#include "editor/PlacerTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/editor/ObjectPlacer.h"
#include "engine/scene/NodeFactory.h"
#include "support/CloseRequest.h"
#include "support/WorkingDirectory.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

using namespace zeph;

namespace {

// Publishes, once per logic tick, what the placer holds and has committed, so that the user
// thread can wait for each action to take effect before it moves the mouse again (the placer
// reads the mouse when it handles the press).
class ObservedApplication : public Application {
public:
    void onTick() override {
        ++ticks;
        committed = static_cast<int>(placer->document["children"].size());
        Node* held = placer->held;
        if (held != nullptr) {
            const sf::Vector2f position = held->getWorldPosition();
            heldX = position.x;
            heldY = position.y;
            std::lock_guard<std::recursive_mutex> lock(held->transformMutex);
            heldRotation = held->body != nullptr ? held->bodyRotation : held->getRotation();
        }
        std::lock_guard<std::mutex> lock(observedMutex);
        observedFile = held != nullptr ? held->sourceFile : "";
    }

    std::string heldSource() {
        std::lock_guard<std::mutex> lock(observedMutex);
        return observedFile;
    }
    bool holds(const std::string& file, float x, float y) {
        return heldSource() == file && heldX == x && heldY == y;
    }

    ObjectPlacer* placer = nullptr; // set before run()
    std::atomic<int> ticks{0};
    std::atomic<int> committed{0};
    std::atomic<float> heldX{0};
    std::atomic<float> heldY{0};
    std::atomic<float> heldRotation{0};

private:
    std::mutex observedMutex;
    std::string observedFile; // "" when nothing is held
};

// Runs xdotool with `arguments`, aimed at `window` wherever the arguments say WID.
bool xdotool(sf::WindowHandle window, std::string arguments) {
    const std::string id = std::to_string(window);
    for (std::size_t at = arguments.find("WID"); at != std::string::npos;
         at = arguments.find("WID", at)) {
        arguments.replace(at, 3, id);
    }
    const std::string command = "xdotool " + arguments;
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
}

TEST(ObjectPlacerRunTest, ClicksAndKeysInTheWindowPlaceObjectsAndSaveThem) {
    ScratchFolder scratch;
    scratch.copyFixtures({"crate.json", "ball.json"});
    WorkingDirectory workingDirectory(scratch.path());

    ObservedApplication app;
    // The view is moved, so window pixels and scene positions differ by (-200, 100).
    sf::View view = app.window.getDefaultView();
    view.move(-200, 100);
    app.window.setView(view);
    auto* world = new World(&app);
    Json::Value description =
        parseJson(R"({"type": "objectPlacer", "objects": ["crate.json", "ball.json"]})");
    app.placer = dynamic_cast<ObjectPlacer*>(createNode(world, description));
    ASSERT_NE(app.placer, nullptr);
    world->addChild(app.placer);
    app.root = world;

    const sf::WindowHandle window = app.window.getSystemHandle();
    bool closeRequested = false;
    // The designer's steps; a failed step returns early, and the run is then stopped here so
    // that the failure is reported instead of the window staying open for ever.
    auto design = [&] {
        ASSERT_TRUE(waitFor([&] { return app.ticks > 5; }));
        // Top-left of the screen, clear of windows other tests open in the middle of it.
        ASSERT_TRUE(xdotool(window, "windowmove --sync WID 0 0"));
        ASSERT_TRUE(xdotool(window, "windowraise WID windowfocus --sync WID"));

        ASSERT_TRUE(xdotool(window, "mousemove --sync --window WID 300 150 click 3"));
        ASSERT_TRUE(waitFor([&] { return app.holds("crate.json", 100, 250); }));
        ASSERT_TRUE(xdotool(window, "key KP_Multiply Down Down Right"));
        ASSERT_TRUE(waitFor([&] { return app.holds("crate.json", 101, 252); }));
        EXPECT_EQ(app.heldRotation, 15.f);

        ASSERT_TRUE(xdotool(window, "mousemove --sync --window WID 500 100 click 3"));
        ASSERT_TRUE(
            waitFor([&] { return app.committed == 1 && app.holds("crate.json", 300, 200); }));
        ASSERT_TRUE(xdotool(window, "key KP_Add"));
        ASSERT_TRUE(waitFor([&] { return app.holds("ball.json", 300, 200); }));
        ASSERT_TRUE(xdotool(window, "key KP_Divide"));
        ASSERT_TRUE(waitFor([&] { return app.heldRotation < -14.f; }));

        ASSERT_TRUE(xdotool(window, "mousemove --sync --window WID 200 50 click 3"));
        ASSERT_TRUE(waitFor([&] { return app.committed == 2 && app.holds("ball.json", 0, 150); }));
        ASSERT_TRUE(xdotool(window, "click 2"));
        ASSERT_TRUE(waitFor([&] { return app.heldSource().empty(); }));

        ASSERT_TRUE(xdotool(window, "key s"));
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists("out.json"); }));
        closeRequested = sendCloseRequest(window);
        EXPECT_TRUE(closeRequested);
    };
    std::thread designer([&] {
        design();
        if (!closeRequested) {
            app.running = false;
        }
    });
    testing::internal::CaptureStdout();
    app.run();
    designer.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Successfully saved to out.json\n");

    const std::string expected = fileContent(ScratchFolder::placerFixture("window.expected.json"));
    EXPECT_EQ(fileContent("out.json"), expected);
    EXPECT_EQ(app.placer->children.size(), 2u) << "both committed objects stay in the scene";

    // Tearing the scene down saves the same record once more.
    std::filesystem::remove("out.json");
    delete world;
    EXPECT_EQ(fileContent("out.json"), expected);
    EXPECT_TRUE(app.keyListeners.empty());
    EXPECT_TRUE(app.mouseListeners.empty());
}

} // namespace
