#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Joystick.hpp>
#include <array>
#include <cstdint>
#include <memory>

namespace zeph {

// What one joystick reports right now.
struct JoystickReading {
    // Whether a pad is plugged in under this number.
    bool connected = false;
    // Positions from -100 to 100, indexed by sf::Joystick::Axis.
    std::array<float, sf::Joystick::AxisCount> axes{};
    std::array<bool, sf::Joystick::ButtonCount> buttons{};
};

// Where joystick readings come from: the real devices through sf::Joystick, or a test's own.
class JoystickSource {
public:
    virtual ~JoystickSource() = default;
    // The state of pad `id` now.
    virtual JoystickReading read(unsigned id) = 0;
};

// Reads sf::Joystick, whose state the window's event polling keeps current.
class SystemJoystickSource : public JoystickSource {
public:
    // The state of pad `id`, read through sf::Joystick.
    JoystickReading read(unsigned id) override;
};

// The gamepads as the game uses them: the first connected one steers. Sticks are read with a
// dead zone; button presses are counted from events so that a press shorter than a tick still
// counts. Devices may come and go at any time.
//
// Logic thread only: the application hands it the joystick events it polls and refreshes the
// readings once per tick.
class Gamepad {
public:
    // Button numbers of the usual layout (an Xbox-style pad on Linux).
    static constexpr unsigned kFaceButtonCount = 4; // A, B, X, Y: 0 to 3
    // The button that pauses and resumes (Start).
    static constexpr unsigned kStartButton = 7;
    // Stick positions below this share of the full throw count as centred.
    static constexpr float kDefaultDeadZone = 0.25f;

    // `source` null means the real devices.
    explicit Gamepad(std::unique_ptr<JoystickSource> source = nullptr);

    // JoystickConnected, JoystickDisconnected and JoystickButtonPressed events; others are
    // ignored. Returns true for a press of the start button of the active pad.
    bool handleEvent(const sf::Event& event);
    // Reads every joystick again; call once per tick.
    void refresh();

    // Whether any pad is connected, and which one steers (the lowest connected id).
    bool connected() const { return active >= 0; }
    int activePad() const { return active; }
    // Left stick, or the d-pad when the stick rests: each component from -1 to 1, 0 inside the
    // dead zone, +y downwards (as on the screen).
    sf::Vector2f flyDirection() const;
    // Right stick with the dead zone, as flyDirection.
    sf::Vector2f dashDirection() const;
    // Presses of `button` on the active pad since the pad was connected.
    std::uint64_t pressCount(unsigned button) const;
    // Presses of any of the face buttons on the active pad.
    std::uint64_t facePressCount() const;

    // Button presses counted so far, by pad and button; a recording starts from them.
    using PressTable =
        std::array<std::array<std::uint64_t, sf::Joystick::ButtonCount>, sf::Joystick::Count>;
    // The presses counted so far, as restart takes them.
    const PressTable& pressTable() const { return presses; }
    // Starts over from `table` with no pad known to be connected (a replay's start).
    void restart(const PressTable& table);

    // Stick deflection below which a stick counts as centred, from 0 to 1.
    float deadZone = kDefaultDeadZone;

private:
    sf::Vector2f stick(sf::Joystick::Axis x, sf::Joystick::Axis y) const;
    void pickActive();

    std::unique_ptr<JoystickSource> source;
    std::array<JoystickReading, sf::Joystick::Count> readings{};
    PressTable presses{};
    int active = -1;
};

} // namespace zeph
