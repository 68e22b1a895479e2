#pragma once

#include <SFML/Window/Event.hpp>
#include <functional>
#include <utility>

namespace zeph {

// Receivers of key and mouse-button presses, called on the logic thread while the window has
// the focus. Whoever adds one to the application's lists removes it before destroying it.

// Told of every key press (application.keyListeners).
class KeyListener {
public:
    virtual ~KeyListener() = default;
    // A key was pressed; `event` is the window event's key data.
    virtual void keyPressed(const sf::Event::KeyEvent& event) = 0;
};

// Told of every mouse-button press (application.mouseListeners).
class MouseListener {
public:
    virtual ~MouseListener() = default;
    // A mouse button was pressed; `event` is the window event's button data.
    virtual void mouseButtonPressed(const sf::Event::MouseButtonEvent& event) = 0;
};

// A key listener that forwards to a function.
class FunctionKeyListener : public KeyListener {
public:
    // What a press is forwarded to.
    using Function = std::function<void(const sf::Event::KeyEvent&)>;

    // Forwards every press to `function`.
    explicit FunctionKeyListener(Function function) : function(std::move(function)) {}
    // Calls `function` with `event`.
    void keyPressed(const sf::Event::KeyEvent& event) override { function(event); }

    // The function called for each press.
    Function function;
};

} // namespace zeph
