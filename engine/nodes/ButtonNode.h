#pragma once

#include "engine/nodes/SpriteNode.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <functional>

namespace sf {
class RenderWindow;
class Window;
} // namespace sf

namespace zeph {

// Where the mouse is, in pixels of a window, and whether its left button is held. The
// default reads the real mouse (sf::Mouse); tests may hand in their own readings, which then
// take the same way through the window's view and the state table as the real ones.
struct MouseInput {
    // The mouse position in pixels of `window`.
    std::function<sf::Vector2i(const sf::Window& window)> position;
    // Whether the left button is held.
    std::function<bool()> leftButtonHeld;

    // The real mouse's readings.
    static MouseInput real();
};

// A sprite that follows the mouse: it plays "default", "hover" or "active" as the mouse is
// away, over it, or over it with the left button held, and reports a click (the left button
// released over it while it was active) to `onClick`. Its description is a sprite's; the three
// animations are expected among its "animations".
//
// The hit box is the node's world position minus its origin, `size` wide and high; rotation
// and scale do not count. The mouse is read every tick from the window of the World's
// application and mapped to world coordinates through the window's current view. A button in
// a World without an application (or with an empty `mouse`) has no mouse and stays as it is.
//
// Threads: updateSelf and onClick run on the logic thread; the animation changes hold the
// sprite's transformMutex.
class ButtonNode : public SpriteNode {
public:
    // The mouse away, over the button, or over it with the left button held.
    enum State : std::uint8_t { Default = 0, Hover = 1, Active = 2 };
    // Told of a click with the button and the mouse position in world coordinates.
    using ClickHandler = std::function<void(ButtonNode* button, float x, float y)>;

    // A button in `world`; load reads its description. Logic thread.
    explicit ButtonNode(World* world);
    ~ButtonNode() override;

    NodeType getType() const override;
    // Reads the mouse and follows the state table; `dt` is not used.
    void updateSelf(sf::Time dt) override;

    // The rectangle the mouse is tested against, in world coordinates.
    sf::FloatRect hitBox();

    // Default, Hover or Active; changed only by updateSelf (logic thread).
    std::uint8_t state = Default;
    // Called on a click, on the logic thread; does nothing until someone sets it.
    ClickHandler onClick = [](ButtonNode*, float, float) {};
    // Where the mouse readings come from; the real mouse unless a test replaces it.
    MouseInput mouse = MouseInput::real();

private:
    // The window the button is shown in, or null when its World has no application.
    sf::RenderWindow* window() const;
    sf::Vector2f mouseInWorld(const sf::RenderWindow& window) const;
    void enter(State next, const char* animation);
    void click(const sf::RenderWindow& window);
};

} // namespace zeph
