// Gamepads through a joystick source the test controls: connecting and disconnecting, the dead
// zone, the d-pad, and button presses counted from events.
#include "engine/core/input/Gamepad.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zeph;

namespace {

using zeph::Gamepad;
using zeph::JoystickReading;

class FakeJoysticks : public zeph::JoystickSource {
public:
    JoystickReading read(unsigned id) override { return pads[id]; }
    std::array<JoystickReading, sf::Joystick::Count> pads{};
};

sf::Event connectEvent(unsigned id, bool connected) {
    sf::Event event{};
    event.type = connected ? sf::Event::JoystickConnected : sf::Event::JoystickDisconnected;
    event.joystickConnect.joystickId = id;
    return event;
}

sf::Event buttonEvent(unsigned id, unsigned button) {
    sf::Event event{};
    event.type = sf::Event::JoystickButtonPressed;
    event.joystickButton.joystickId = id;
    event.joystickButton.button = button;
    return event;
}

class GamepadTest : public ::testing::Test {
protected:
    GamepadTest() {
        auto source = std::make_unique<FakeJoysticks>();
        joysticks = source.get();
        gamepad = std::make_unique<Gamepad>(std::move(source));
    }
    void plugIn(unsigned id) {
        joysticks->pads[id].connected = true;
        gamepad->handleEvent(connectEvent(id, true));
    }
    FakeJoysticks* joysticks;
    std::unique_ptr<Gamepad> gamepad;
};

TEST_F(GamepadTest, NothingConnectedGivesNoInput) {
    gamepad->refresh();
    EXPECT_FALSE(gamepad->connected());
    EXPECT_EQ(gamepad->flyDirection(), sf::Vector2f());
    EXPECT_EQ(gamepad->dashDirection(), sf::Vector2f());
    EXPECT_EQ(gamepad->facePressCount(), 0u);
}

TEST_F(GamepadTest, LeftStickFliesOutsideTheDeadZone) {
    plugIn(0);
    struct Case {
        float x, y;
        sf::Vector2f expected;
    };
    const Case cases[] = {
        {10, -20, {0, 0}},        // inside the dead zone (0.22 of the throw)
        {100, 0, {1, 0}},         // full throw
        {0, -100, {0, -1}},       // up is -y, as on the screen
        {62.5f, 0, {0.5f, 0}},    // half way between the dead zone's edge and the end
        {-26, 0, {-1.f / 75, 0}}, // just outside the dead zone: hardly a push
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        joysticks->pads[0].axes[sf::Joystick::X] = c.x;
        joysticks->pads[0].axes[sf::Joystick::Y] = c.y;
        gamepad->refresh();
        EXPECT_NEAR(gamepad->flyDirection().x, c.expected.x, 1e-4);
        EXPECT_NEAR(gamepad->flyDirection().y, c.expected.y, 1e-4);
    }
}

TEST_F(GamepadTest, DpadFliesWhenTheStickRests) {
    plugIn(0);
    joysticks->pads[0].axes[sf::Joystick::PovX] = -100;
    joysticks->pads[0].axes[sf::Joystick::PovY] = 100; // up on the d-pad
    gamepad->refresh();
    EXPECT_EQ(gamepad->flyDirection(), sf::Vector2f(-0.70710677f, -0.70710677f));
}

TEST_F(GamepadTest, RightStickGivesTheDashDirection) {
    plugIn(0);
    joysticks->pads[0].axes[sf::Joystick::U] = 100;
    gamepad->refresh();
    EXPECT_EQ(gamepad->dashDirection(), sf::Vector2f(1, 0));
}

TEST_F(GamepadTest, PressesAreCountedAndStartIsReported) {
    plugIn(0);
    EXPECT_FALSE(gamepad->handleEvent(buttonEvent(0, 0)));
    EXPECT_FALSE(gamepad->handleEvent(buttonEvent(0, 2)));
    EXPECT_EQ(gamepad->facePressCount(), 2u);
    EXPECT_TRUE(gamepad->handleEvent(buttonEvent(0, Gamepad::kStartButton)));
    // A button number beyond what SFML knows is ignored.
    EXPECT_FALSE(gamepad->handleEvent(buttonEvent(0, sf::Joystick::ButtonCount)));
    EXPECT_FALSE(gamepad->handleEvent(buttonEvent(sf::Joystick::Count, 0)));
}

TEST_F(GamepadTest, ConnectAndDisconnectWhilePlaying) {
    plugIn(1);
    EXPECT_EQ(gamepad->activePad(), 1);
    joysticks->pads[1].axes[sf::Joystick::X] = 100;
    gamepad->refresh();
    EXPECT_EQ(gamepad->flyDirection(), sf::Vector2f(1, 0));
    // A pad on a lower slot takes over; when it goes, the other one steers again.
    plugIn(0);
    gamepad->refresh();
    EXPECT_EQ(gamepad->activePad(), 0);
    EXPECT_EQ(gamepad->flyDirection(), sf::Vector2f());
    joysticks->pads[0] = JoystickReading{};
    gamepad->handleEvent(connectEvent(0, false));
    EXPECT_EQ(gamepad->activePad(), 1);
    EXPECT_EQ(gamepad->flyDirection(), sf::Vector2f(1, 0));
    joysticks->pads[1] = JoystickReading{};
    gamepad->refresh();
    EXPECT_FALSE(gamepad->connected());
    EXPECT_EQ(gamepad->flyDirection(), sf::Vector2f());
}

} // namespace
