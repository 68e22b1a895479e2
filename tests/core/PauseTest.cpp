// Pausing the running scene: the keys that pause, resume and quit, focus loss, and what a
// paused application still does (poll events, draw) and no longer does (tick the scene, give
// animations time, hand keys to listeners).
#include "engine/core/Application.h"
#include "engine/core/input/InputListeners.h"
#include "support/RecordingNode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zeph;

namespace {

sf::Event keyEvent(sf::Keyboard::Key code) {
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = code;
    return event;
}

sf::Event plainEvent(sf::Event::EventType type) {
    sf::Event event{};
    event.type = type;
    return event;
}

// Counts its updates and records the frame times it is drawn with.
class CountingNode : public Node {
public:
    CountingNode() : Node(nullptr) {}
    void updateSelf(sf::Time) override { ++updates; }
    void drawSelf(sf::RenderTarget&, sf::RenderStates, float frameTime) override {
        frameTimes.push_back(frameTime);
    }
    int updates = 0;
    std::vector<float> frameTimes;
};

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.root = &scene;
        app.keyListeners.push_back(&listener);
    }
    void TearDown() override {
        app.keyListeners.remove(&listener);
        app.root = nullptr;
    }

    FakeTickClock clock;
    Application app{&clock};
    CountingNode scene;
    std::vector<sf::Keyboard::Key> heard;
    FunctionKeyListener listener{
        [this](const sf::Event::KeyEvent& key) { heard.push_back(key.code); }};
};

TEST_F(PauseTest, PauseKeysToggleAndNeverReachListeners) {
    for (sf::Keyboard::Key key : {sf::Keyboard::P, sf::Keyboard::Escape}) {
        SCOPED_TRACE(static_cast<int>(key));
        app.handleEvent(keyEvent(key));
        EXPECT_TRUE(app.isPaused());
        app.handleEvent(keyEvent(key));
        EXPECT_FALSE(app.isPaused());
    }
    EXPECT_TRUE(heard.empty());
    app.handleEvent(keyEvent(sf::Keyboard::W));
    EXPECT_EQ(heard, std::vector<sf::Keyboard::Key>{sf::Keyboard::W});
}

TEST_F(PauseTest, PausedTicksLeaveTheSceneAloneAndResumeIt) {
    app.runTick();
    EXPECT_EQ(scene.updates, 1);
    app.setPaused(true);
    for (int i = 0; i < 120; ++i) {
        app.runTick();
    }
    EXPECT_EQ(scene.updates, 1);
    app.setPaused(false);
    app.runTick();
    EXPECT_EQ(scene.updates, 2);
}

TEST_F(PauseTest, PausedFramesGiveNoTimeToTheScene) {
    sf::Clock frameClock;
    app.setPaused(true);
    app.renderFrame(frameClock);
    app.renderFrame(frameClock);
    ASSERT_EQ(scene.frameTimes.size(), 2u);
    EXPECT_EQ(scene.frameTimes[0], 0.f);
    EXPECT_EQ(scene.frameTimes[1], 0.f);
    app.setPaused(false);
    app.renderFrame(frameClock);
    ASSERT_EQ(scene.frameTimes.size(), 3u);
    EXPECT_GT(scene.frameTimes[2], 0.f);
}

TEST_F(PauseTest, KeysWhilePausedReachNoListener) {
    app.setPaused(true);
    app.handleEvent(keyEvent(sf::Keyboard::Up));
    app.handleEvent(keyEvent(sf::Keyboard::W));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(app.running);
}

TEST_F(PauseTest, QuitKeyEndsTheLoopOnlyWhilePaused) {
    app.handleEvent(keyEvent(sf::Keyboard::Q));
    EXPECT_TRUE(app.running);
    EXPECT_EQ(heard, std::vector<sf::Keyboard::Key>{sf::Keyboard::Q});
    app.setPaused(true);
    app.handleEvent(keyEvent(sf::Keyboard::Q));
    EXPECT_FALSE(app.running);
}

TEST_F(PauseTest, LosingFocusPausesUnlessTurnedOff) {
    struct Case {
        bool setting;
        bool hasScene;
        bool pausedAfter;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", scene " << c.hasScene);
        app.setPaused(false);
        app.pauseOnFocusLoss = c.setting;
        app.root = c.hasScene ? &scene : nullptr;
        app.handleEvent(plainEvent(sf::Event::LostFocus));
        EXPECT_EQ(app.isPaused(), c.pausedAfter);
        // Getting the focus back does not resume by itself.
        app.handleEvent(plainEvent(sf::Event::GainedFocus));
        EXPECT_EQ(app.isPaused(), c.pausedAfter);
    }
}

// Making the window anew (full screen and back) moves the focus about for a moment; that is
// not the player leaving the game.
TEST_F(PauseTest, FocusLostWhileTheWindowIsMadeAnewDoesNotPause) {
    app.pauseOnFocusLoss = true;
    app.setFullscreen(true);
    app.handleEvent(plainEvent(sf::Event::LostFocus));
    EXPECT_FALSE(app.isPaused());
    app.setFullscreen(false);
    for (int i = 0; i < 30; ++i) {
        app.runTick();
    }
    app.handleEvent(plainEvent(sf::Event::LostFocus));
    EXPECT_TRUE(app.isPaused());
}

TEST_F(PauseTest, PauseKeysCanBeChosen) {
    app.pauseKeys = {sf::Keyboard::Space};
    app.handleEvent(keyEvent(sf::Keyboard::P));
    EXPECT_FALSE(app.isPaused());
    EXPECT_EQ(heard, std::vector<sf::Keyboard::Key>{sf::Keyboard::P});
    app.handleEvent(keyEvent(sf::Keyboard::Space));
    EXPECT_TRUE(app.isPaused());
}

// A pad whose joystick source the test fills in: one pad on slot 0.
class OnePad : public zeph::JoystickSource {
public:
    zeph::JoystickReading read(unsigned id) override {
        zeph::JoystickReading reading;
        reading.connected = id == 0;
        return reading;
    }
};

TEST_F(PauseTest, GamepadStartButtonPausesAndResumes) {
    app.gamepad = zeph::Gamepad(std::make_unique<OnePad>());
    sf::Event connected{};
    connected.type = sf::Event::JoystickConnected;
    connected.joystickConnect.joystickId = 0;
    app.handleEvent(connected);
    sf::Event start{};
    start.type = sf::Event::JoystickButtonPressed;
    start.joystickButton.joystickId = 0;
    start.joystickButton.button = zeph::Gamepad::kStartButton;
    app.handleEvent(start);
    EXPECT_TRUE(app.isPaused());
    start.joystickButton.button = 0; // a face button does not
    app.handleEvent(start);
    EXPECT_TRUE(app.isPaused());
    start.joystickButton.button = zeph::Gamepad::kStartButton;
    app.handleEvent(start);
    EXPECT_FALSE(app.isPaused());
}

TEST_F(PauseTest, NothingPausesWhileASceneSwitchWaitsForItsBlankFrame) {
    // A paused tick would hold the switch, and the blank frame would stay under the panel.
    app.root = nullptr;
    app.setScene(new CountingNode());
    auto* next = new CountingNode();
    app.setScene(next);
    ASSERT_EQ(app.root.load(), &app.transition);
    app.gamepad = zeph::Gamepad(std::make_unique<OnePad>());
    sf::Event start{};
    start.type = sf::Event::JoystickButtonPressed;
    start.joystickButton.joystickId = 0;
    start.joystickButton.button = zeph::Gamepad::kStartButton;
    for (const sf::Event& press : {keyEvent(sf::Keyboard::Escape), keyEvent(sf::Keyboard::P),
                                   plainEvent(sf::Event::JoystickConnected), start}) {
        app.handleEvent(press);
        EXPECT_FALSE(app.isPaused());
    }
    // A pause from before the switch can still be ended.
    app.setPaused(true);
    app.handleEvent(keyEvent(sf::Keyboard::P));
    EXPECT_FALSE(app.isPaused());

    sf::Clock frameClock;
    app.renderFrame(frameClock);
    app.runTick();
    ASSERT_EQ(app.root.load(), next);
    app.handleEvent(keyEvent(sf::Keyboard::P));
    EXPECT_TRUE(app.isPaused());
    app.root = &scene;
    delete next;
}

// The whole loop on two threads: Q while paused ends run() as the close button does.
TEST(PauseRunTest, QuitWhilePausedEndsRun) {
    Application app;
    app.setPaused(true);
    sf::Event quit = keyEvent(sf::Keyboard::Q);
    app.handleEvent(quit);
    app.run(); // returns at once: the loop sees `running` cleared
    EXPECT_FALSE(app.window.isOpen());
}

} // namespace
