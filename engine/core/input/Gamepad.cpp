/*
 * Turns joystick state and events into directions and press counts for one active pad. Events and
 * refresh() both update the readings and then pick the active pad again, while presses are counted
 * from events alone. The stick and count queries look only at the active pad's stored state, so
 * they change only when an event, refresh() or restart() has come in between.
 */
#include "engine/core/input/Gamepad.h"

#include <cmath>
#include <numeric>

namespace zeph {

JoystickReading SystemJoystickSource::read(unsigned id) {
    JoystickReading reading;
    reading.connected = sf::Joystick::isConnected(id);
    if (!reading.connected) {
        return reading;
    }
    for (unsigned axis = 0; axis < sf::Joystick::AxisCount; ++axis) {
        const auto which = static_cast<sf::Joystick::Axis>(axis);
        if (sf::Joystick::hasAxis(id, which)) {
            reading.axes[axis] = sf::Joystick::getAxisPosition(id, which);
        }
    }
    const unsigned buttons = sf::Joystick::getButtonCount(id);
    // The second bound keeps a device that reports more buttons than the array holds from writing
    // past its end.
    for (unsigned button = 0; button < buttons && button < sf::Joystick::ButtonCount; ++button) {
        reading.buttons[button] = sf::Joystick::isButtonPressed(id, button);
    }
    return reading;
}

Gamepad::Gamepad(std::unique_ptr<JoystickSource> source)
    : source(source ? std::move(source) : std::make_unique<SystemJoystickSource>()) {}

bool Gamepad::handleEvent(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::JoystickConnected:
        if (event.joystickConnect.joystickId < sf::Joystick::Count) {
            const unsigned id = event.joystickConnect.joystickId;
            readings[id] = source->read(id);
            // The event is taken at its word even if the read says otherwise; the next refresh()
            // replaces the reading.
            readings[id].connected = true;
            presses[id] = {};
            pickActive();
        }
        return false;
    case sf::Event::JoystickDisconnected:
        if (event.joystickConnect.joystickId < sf::Joystick::Count) {
            readings[event.joystickConnect.joystickId] = JoystickReading{};
            pickActive();
        }
        return false;
    case sf::Event::JoystickButtonPressed: {
        const unsigned id = event.joystickButton.joystickId;
        const unsigned button = event.joystickButton.button;
        if (id >= sf::Joystick::Count || button >= sf::Joystick::ButtonCount) {
            return false;
        }
        ++presses[id][button];
        // The press is counted on whichever pad it came from, but only the active pad's start
        // button is reported.
        return static_cast<int>(id) == active && button == kStartButton;
    }
    default:
        return false;
    }
}

// With the readings cleared, refresh() sees no pad as having just gone, so the counts from `table`
// survive it even for pads that are not connected.
void Gamepad::restart(const PressTable& table) {
    presses = table;
    readings = {};
    active = -1;
}

void Gamepad::refresh() {
    for (unsigned id = 0; id < sf::Joystick::Count; ++id) {
        const bool was = readings[id].connected;
        readings[id] = source->read(id);
        if (!readings[id].connected && was) {
            presses[id] = {};
        }
    }
    pickActive();
}

void Gamepad::pickActive() {
    active = -1;
    for (unsigned id = 0; id < sf::Joystick::Count; ++id) {
        if (readings[id].connected) {
            active = static_cast<int>(id);
            return;
        }
    }
}

sf::Vector2f Gamepad::stick(sf::Joystick::Axis x, sf::Joystick::Axis y) const {
    if (active < 0) {
        return {};
    }
    const JoystickReading& reading = readings[static_cast<unsigned>(active)];
    sf::Vector2f position(reading.axes[x] / 100.f, reading.axes[y] / 100.f);
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        return {};
    }
    const float length = std::hypot(position.x, position.y);
    // Being at or below the limit returns early, which also avoids dividing by a zero length when
    // the dead zone is 0.
    if (length <= deadZone) {
        return {};
    }
    // Rescaled so that the push starts from nothing at the edge of the dead zone.
    const float scaled = std::min(1.f, (length - deadZone) / (1.f - deadZone));
    // Only the length changes, not the direction. With a dead zone of 0.25, a push of 0.625
    // becomes 0.375 / 0.75 = 0.5.
    return position * (scaled / length);
}

sf::Vector2f Gamepad::flyDirection() const {
    const sf::Vector2f left = stick(sf::Joystick::X, sf::Joystick::Y);
    if (left != sf::Vector2f()) {
        return left;
    }
    // The d-pad reports -100, 0 or 100; up on the d-pad is +100 on PovY.
    const sf::Vector2f pad = stick(sf::Joystick::PovX, sf::Joystick::PovY);
    // The d-pad passes through stick() too, so a diagonal is cut to length 1: right and up gives
    // about (0.71, -0.71).
    return {pad.x, -pad.y};
}

sf::Vector2f Gamepad::dashDirection() const {
    return stick(sf::Joystick::U, sf::Joystick::V);
}

std::uint64_t Gamepad::pressCount(unsigned button) const {
    if (active < 0 || button >= sf::Joystick::ButtonCount) {
        return 0;
    }
    // The count can drop when another pad becomes active, since each pad has its own.
    return presses[static_cast<unsigned>(active)][button];
}

std::uint64_t Gamepad::facePressCount() const {
    std::uint64_t count = 0;
    for (unsigned button = 0; button < kFaceButtonCount; ++button) {
        count += pressCount(button);
    }
    return count;
}

} // namespace zeph
