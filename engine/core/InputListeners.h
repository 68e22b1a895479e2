#pragma once

#include <SFML/Window/Event.hpp>
#include <functional>
#include <utility>

namespace zeph {

// Receivers of key and mouse-button presses, called on the logic thread while the window has
// the focus. Whoever adds one to the application's lists removes it before destroying it.

class KeyListener {
public:
    virtual ~KeyListener() = default;
    virtual void keyPressed(const sf::Event::KeyEvent& event) = 0;
};

class MouseListener {
public:
    virtual ~MouseListener() = default;
    virtual void mouseButtonPressed(const sf::Event::MouseButtonEvent& event) = 0;
};

// A key listener that forwards to a function.
class FunctionKeyListener : public KeyListener {
public:
    using Function = std::function<void(const sf::Event::KeyEvent&)>;

    explicit FunctionKeyListener(Function function) : function(std::move(function)) {}
    void keyPressed(const sf::Event::KeyEvent& event) override { function(event); }

    Function function;
};

} // namespace zeph
