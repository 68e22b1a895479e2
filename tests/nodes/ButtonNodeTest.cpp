/*
 * Drives ButtonNode with a mouse and checks its state, the animations it starts and the clicks it
 * reports. In most tests a ScriptedMouse stands in for the application's mouse: a test sets a
 * window pixel and whether the button is held, and the node's update reads them through app.input,
 * maps the pixel through the scene view into the world and compares it with the hit box. tickWith
 * does one such round, and onClick handlers record clicks in the fixture. The last test moves the
 * X server's real pointer with xdotool instead.
 */
#include "engine/nodes/ButtonNode.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zeph;

namespace {

// What a test says the mouse does, handed to the application's input in place of the real
// mouse: it takes the same way through the letterboxed view as the real one.
struct ScriptedMouse {
    // In window pixels, not world coordinates; the view decides which point of the world it means.
    sf::Vector2i pixel;
    bool held = false;

    // The returned function keeps a pointer to this object and reads the fields at each call, so a
    // test only changes `pixel` and `held` and need not install the input again. The object must
    // stay in place for as long as the function may be called.
    std::function<WindowMouse()> input() {
        return [this] {
            // The buttons are a bit mask with one bit for each sf::Mouse button. Left is number 0,
            // so a held left button gives 1.
            return WindowMouse{pixel, static_cast<std::uint8_t>(held ? 1u << sf::Mouse::Left : 0)};
        };
    }
};

// One call of onClick; x and y are the mouse's place in world coordinates.
struct Click {
    ButtonNode* button;
    float x;
    float y;
};

// A button from tests/fixtures/buttons/button.json (100 x 40 at (200, 100), animations
// "default", "hover" and "active") in a World shown in a real window on the virtual display.
class ButtonNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        keepGraphicsOpen();
        app.input.liveMouse = mouse.input();
        button = load("buttons/button.json");
    }

    // Loads a button into the world and has its clicks recorded. The expectations do not stop the
    // function, so a null node is handled on the way: it counts as a plain Node in the type check,
    // gets no handler and is returned as null.
    ButtonNode* load(const std::string& path) {
        Node* node = loadNodeFile(&world, path);
        EXPECT_NE(node, nullptr);
        EXPECT_EQ(node ? node->getType() : NodeType::Node, NodeType::Button);
        // Unchecked cast; the type expectation above is what reports a file that describes some
        // other node.
        auto* loaded = static_cast<ButtonNode*>(node);
        if (loaded != nullptr) {
            loaded->onClick = [this](ButtonNode* clicked, float x, float y) {
                clicks.push_back({clicked, x, y});
            };
        }
        return loaded;
    }

    // One tick with the mouse at `pixel` of the window; returns the animations it started
    // ("-" for none). Each animation is put part-way into its frame first, so that the one
    // the tick restarts is the one back at zero.
    std::string tickWith(sf::Vector2i pixel, bool held, ButtonNode* target = nullptr) {
        ButtonNode& node = target ? *target : *button;
        mouse.pixel = pixel;
        mouse.held = held;
        for (auto& named : node.animations) {
            named.second.elapsed = 0.5f;
        }
        node.update(Application::step);
        std::string played;
        // Only an animation started by this tick is at exactly 0, as the others were set to 0.5.
        // Names are joined with a comma, so a tick that starts two animations matches no single
        // expected name.
        for (const auto& [name, animation] : node.animations) {
            if (animation.elapsed == 0.f) {
                played += (played.empty() ? "" : ",") + name;
            }
        }
        return played.empty() ? "-" : played;
    }

    // Lets the tests name fixture files by relative path, such as "buttons/button.json".
    WorkingDirectory fixtures{ZEPH_FIXTURES_DIR};
    Application app;
    // Declared after `app` because it takes its address; members are destroyed in reverse order,
    // so the world goes before the application it points to.
    World world{&app};
    ScriptedMouse mouse;
    std::vector<Click> clicks;
    ButtonNode* button = nullptr;
};

// With the default view a pixel is the world point of the same numbers, and the button covers
// (200, 100) to (300, 140). `alsoInside` is one pixel in from the lower left corner.
const sf::Vector2i inside{250, 120};
const sf::Vector2i alsoInside{201, 139};
const sf::Vector2i outside{50, 50};

// One tick: the mouse given to it, then the state (0 default, 1 hover, 2 active) and the tickWith
// result expected after it.
struct Step {
    sf::Vector2i pixel;
    bool held;
    int state;
    const char* played;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
    int clicks;
};

// A click needs two things: the button was active at the tick before, and the mouse is now over it
// and released. Leaving with the mouse held drops back to default, which cancels the click,
// whereas a press that began elsewhere still counts once it is dragged onto the button.
TEST_F(ButtonNodeTest, FollowsTheMouseThroughItsStates) {
    const Script scripts[] = {
        {"hover is played once",
         {{outside, false, 0, "-"},
          {inside, false, 1, "hover"},
          {inside, false, 1, "-"},
          {alsoInside, false, 1, "-"},
          {outside, false, 0, "default"},
          {outside, false, 0, "-"}},
         0},
        {"press and release inside is one click",
         {{inside, false, 1, "hover"},
          {inside, true, 2, "active"},
          {alsoInside, true, 2, "-"},
          {inside, false, 1, "hover"},
          {inside, false, 1, "-"}},
         1},
        {"a press over the button goes straight to active",
         {{inside, true, 2, "active"}, {inside, false, 1, "hover"}},
         1},
        {"released outside is no click",
         {{inside, true, 2, "active"},
          {outside, true, 0, "default"},
          {outside, false, 0, "-"},
          {inside, false, 1, "hover"}},
         0},
        {"a press dragged onto the button and released there is a click",
         {{outside, true, 0, "-"}, {inside, true, 2, "active"}, {inside, false, 1, "hover"}},
         1},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // A new button for each script, so that no state is carried over from the one before.
        ButtonNode* fresh = load("buttons/button.json");
        clicks.clear();
        EXPECT_EQ(fresh->state, ButtonNode::Default);
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(tickWith(step.pixel, step.held, fresh), step.played);
            EXPECT_EQ(fresh->state, step.state);
        }
        EXPECT_EQ(clicks.size(), static_cast<std::size_t>(script.clicks));
        fresh->dead = true;
        fresh->update(Application::step);
    }
}

TEST_F(ButtonNodeTest, AClickGivesTheButtonAndTheMouseInWorldCoordinates) {
    // The view has the window's size, so nothing is scaled and a pixel maps by adding (1000,
    // -500). The button moves to (1200, -400) to be in sight; pixel (230, 110) is then 30 right of
    // and 10 below its corner.
    app.setSceneView(sf::View(sf::FloatRect(1000, -500, 1024, 576)));
    button->setPosition(1200, -400);
    const sf::Vector2i pixel{230, 110}; // (1230, -390) in the world
    tickWith(pixel, true);
    EXPECT_EQ(button->state, ButtonNode::Active);
    ButtonNode* seen = nullptr;
    // This replaces the handler set by load, so it has to record the click itself.
    button->onClick = [&](ButtonNode* clicked, float x, float y) {
        seen = clicked;
        // Called before the button goes back to hovering.
        EXPECT_EQ(clicked->state, ButtonNode::Active);
        clicks.push_back({clicked, x, y});
    };
    EXPECT_EQ(tickWith(pixel, false), "hover");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(seen, button);
    EXPECT_FLOAT_EQ(clicks[0].x, 1230);
    EXPECT_FLOAT_EQ(clicks[0].y, -390);
    EXPECT_EQ(button->state, ButtonNode::Hover);
    EXPECT_EQ(button->currentAnimation, "hover");
}

struct HitCase {
    sf::Vector2i pixel;
    bool inside;
};

// The hit box starts half a size before the position: (200 - 50, 100 - 20) = (150, 80), and
// reaches to (250, 120).
TEST_F(ButtonNodeTest, ACentredOriginCentresTheHitBoxOnThePosition) {
    Json::Value description =
        parseJson(R"({"childData": "buttons/button.json", "origin": "center"})");
    Node* node = createNode(&world, description);
    ASSERT_NE(node, nullptr);
    // createNode only builds the node; unlike a button from load, it has to be added to the world
    // here.
    world.addChild(node);
    auto* centred = static_cast<ButtonNode*>(node);
    EXPECT_EQ(centred->hitBox(), sf::FloatRect(150, 80, 100, 40));

    // Pixels go through the view's inverse transform in single precision, so the cases keep a
    // pixel away from the edges.
    const HitCase cases[] = {
        {{151, 81}, true},   {{248, 118}, true}, {{200, 100}, true},  {{148, 100}, false},
        {{251, 100}, false}, {{200, 78}, false}, {{200, 121}, false}, {{260, 130}, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel.x << ", " << c.pixel.y);
        tickWith(c.pixel, false, centred);
        EXPECT_EQ(centred->state, c.inside ? ButtonNode::Hover : ButtonNode::Default);
        // Leaves the button again, so that the next case starts from default and a hover cannot be
        // left over from this one.
        tickWith(outside, false, centred);
    }
}

struct ViewCase {
    const char* name;
    sf::FloatRect view;
    sf::Vector2i hit;
    sf::Vector2i miss;
};

// Worked through for the 1024 x 576 window: scrolled, pixel (110, 60) is (210, 110) in the world;
// zoomed, two pixels make one unit and (420, 210) is (210, 105); with both, one pixel is two units
// and (40, 10) is (150 + 80, 90 + 20) = (230, 110). The misses land at (310, 160), (105, 52.5) and
// (650, 330), all off the button.
TEST_F(ButtonNodeTest, TheHitTestFollowsTheWindowsView) {
    // The button covers (200, 100) to (300, 140) in the world; `miss` would hit it in window
    // pixels.
    const ViewCase cases[] = {
        {"scrolled", {100, 50, 1024, 576}, {110, 60}, {210, 110}},
        {"zoomed", {0, 0, 512, 288}, {420, 210}, {210, 105}},
        {"scrolled and zoomed", {150, 90, 2048, 1152}, {40, 10}, {250, 120}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        app.setSceneView(sf::View(c.view));
        EXPECT_EQ(tickWith(c.hit, false), "hover");
        // The miss also puts the button back to default, which the next case needs to see "hover"
        // started again.
        EXPECT_EQ(tickWith(c.miss, false), "default");
    }
}

TEST_F(ButtonNodeTest, MissingAnimationsAreReportedAndTheStateChangesAnyway) {
    Json::Value description =
        parseJson(R"({"type": "button", "position": [200, 100], "size": [100, 40]})");
    Node* node = createNode(&world, description);
    ASSERT_NE(node, nullptr);
    world.addChild(node);
    auto* plain = static_cast<ButtonNode*>(node);
    // One message is expected for each change of state, in the order of the three ticks below.
    StderrCapture capture;
    tickWith(inside, false, plain);
    EXPECT_EQ(plain->state, ButtonNode::Hover);
    tickWith(inside, true, plain);
    EXPECT_EQ(plain->state, ButtonNode::Active);
    tickWith(outside, true, plain);
    EXPECT_EQ(plain->state, ButtonNode::Default);
    EXPECT_EQ(capture.text(), "Animation 'hover'could not be found\n"
                              "Animation 'active'could not be found\n"
                              "Animation 'default'could not be found\n");
}

TEST_F(ButtonNodeTest, WithoutAWindowOrMouseReadingsNothingChanges) {
    // A world without an application has no window to read a mouse from. The button is made 2000 x
    // 2000 so that the reading offered below, (10, 10) with the left button held, would change its
    // state if it were used.
    World offscreen(nullptr);
    Json::Value description = parseJson(R"({"type": "button", "size": [2000, 2000]})");
    Node* node = createNode(&offscreen, description);
    ASSERT_NE(node, nullptr);
    offscreen.addChild(node);
    auto* lone = static_cast<ButtonNode*>(node);
    bool asked = false;
    app.input.liveMouse = [&] {
        asked = true;
        return WindowMouse{{10, 10}, 1};
    };
    offscreen.update(Application::step);
    EXPECT_FALSE(asked);
    EXPECT_EQ(lone->state, ButtonNode::Default);

    // Nor has a button of a headless application, which has no mouse: the hit box covers
    // (0, 0), so a missing mouse read as there would hover.
    Application headless(nullptr, Application::Display::Headless);
    World shown(&headless);
    Node* other = createNode(&shown, description);
    ASSERT_NE(other, nullptr);
    shown.addChild(other);
    headless.runTick();
    shown.update(Application::step);
    EXPECT_EQ(static_cast<ButtonNode*>(other)->state, ButtonNode::Default);
}

// ----- The real mouse, moved and pressed on the virtual display with xdotool

// Moves and presses the X server's pointer; lets go of the button when done, whatever
// happened.
class RealPointer {
public:
    explicit RealPointer(const sf::Window& window)
        : windowId(std::to_string(static_cast<unsigned long>(window.getSystemHandle()))) {}
    // Runs also when a failed ASSERT leaves the test early, so the display's pointer is not left
    // pressed for whatever uses it next.
    ~RealPointer() { run("xdotool mouseup 1"); }
    // Not copyable, as each copy would let go of the mouse button when destroyed.
    RealPointer(const RealPointer&) = delete;
    RealPointer& operator=(const RealPointer&) = delete;

    // The pixel is relative to the window. --sync makes xdotool wait until the pointer has moved,
    // so a tick right after this call sees the new place.
    bool moveTo(sf::Vector2i pixel) {
        return run("xdotool mousemove --sync --window " + windowId + " " + std::to_string(pixel.x) +
                   " " + std::to_string(pixel.y));
    }
    bool press() { return run("xdotool mousedown 1"); }
    bool release() { return run("xdotool mouseup 1"); }

private:
    // True only if the command ran and exited with 0. A missing xdotool gives false as well, which
    // the tests turn into a failure through ASSERT_TRUE.
    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string windowId;
};

TEST_F(ButtonNodeTest, TheRealMouseHoversPressesAndClicks) {
    // Takes the scripted mouse away, so the application's input reads the real pointer.
    app.input.liveMouse = nullptr;
    app.setSceneView(sf::View(sf::FloatRect(100, 50, 1024, 576)));
    RealPointer pointer(app.window);
    // Shows that xdotool works at all and makes sure the test starts with the mouse button up.
    ASSERT_TRUE(pointer.release()) << "xdotool is needed on the display";

    // The button is at pixels (100, 50) to (200, 90) of the scrolled view.
    ASSERT_TRUE(pointer.moveTo({20, 20}));
    button->update(Application::step);
    ASSERT_EQ(sf::Mouse::getPosition(app.window), sf::Vector2i(20, 20));
    EXPECT_EQ(button->state, ButtonNode::Default);

    ASSERT_TRUE(pointer.moveTo({150, 70}));
    button->update(Application::step);
    // A second tick at the same place must leave the button hovering.
    button->update(Application::step);
    EXPECT_EQ(button->state, ButtonNode::Hover);

    ASSERT_TRUE(pointer.press());
    button->update(Application::step);
    EXPECT_EQ(button->state, ButtonNode::Active);
    ASSERT_TRUE(pointer.release());
    button->update(Application::step);
    // The extra tick would add a second click if one release were counted more than once.
    button->update(Application::step);
    EXPECT_EQ(button->state, ButtonNode::Hover);
    ASSERT_EQ(clicks.size(), 1u);
    // Pixel (150, 70) plus the view's corner (100, 50) gives (250, 120).
    EXPECT_FLOAT_EQ(clicks[0].x, 250);
    EXPECT_FLOAT_EQ(clicks[0].y, 120);

    // Pressed, dragged off and released outside: no second click.
    ASSERT_TRUE(pointer.press());
    button->update(Application::step);
    // Pixel (400, 300) is (500, 350) in the world, well off the button, so this tick cancels the
    // press and the later release adds nothing to the one click already recorded.
    ASSERT_TRUE(pointer.moveTo({400, 300}));
    button->update(Application::step);
    EXPECT_EQ(button->state, ButtonNode::Default);
    ASSERT_TRUE(pointer.release());
    button->update(Application::step);
    EXPECT_EQ(button->state, ButtonNode::Default);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(button->currentAnimation, "default");
}

} // namespace
