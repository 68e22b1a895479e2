#pragma once

#include "engine/nodes/SpriteNode.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <functional>

namespace zeph {

// A sprite that follows the mouse: it plays "default", "hover" or "active" as the mouse is
// away, over it, or over it with the left button held, and reports a click (the left button
// released over it while it was active) to `onClick`. Its description is a sprite's; the three
// animations are expected among its "animations".
//
// The hit box is the node's world position minus its origin, `size` wide and high; rotation
// and scale do not count. The mouse is read every tick through the World's application input
// (World::mouse: the window's mouse mapped to world coordinates through the letterboxed view,
// recorded and replayed like every other input). A button in a World without an application
// has no mouse and stays as it is.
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

private:
    void enter(State next, const char* animation);
    void click(sf::Vector2f position);
};

} // namespace zeph
