#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>

namespace zeph {

// The mouse as the window reports it: a position in window pixels and the held buttons, one
// bit per sf::Mouse::Button.
struct WindowMouse {
    // Position relative to the window's top left corner, in pixels.
    sf::Vector2i pixel;
    // Bit (1 << button) is set while that button is held.
    std::uint8_t buttons = 0;
};

// The mouse as the logic sees it in a tick: whether there is one, where it points in the scene
// (world pixels, through the letterboxed view) and the held buttons. This is what recordings
// keep, so that a replay finds the same points whatever the shape of its own window.
struct SceneMouse {
    // Whether there is a mouse at all: false without a window (a headless run).
    bool present = false;
    // Where the mouse points, in world pixels.
    sf::Vector2f position;
    // Bit (1 << button) is set while that button is held; buttons 0 to 6.
    std::uint8_t buttons = 0;

    // Whether `button` is held.
    bool held(sf::Mouse::Button button) const {
        return button >= 0 && button < 7 && (buttons >> button & 1u) != 0;
    }
};

// Whether two readings are the same, bit for bit.
bool sameMouse(const SceneMouse& a, const SceneMouse& b);

} // namespace zeph
