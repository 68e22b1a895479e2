/*
 * Polls the mouse on each tick to move the button between its states, and turns a release over an
 * Active button into a click.
 */
#include "engine/nodes/ButtonNode.h"

#include "engine/core/World.h"

namespace zeph {

ButtonNode::ButtonNode(World* world) : SpriteNode(world) {}

ButtonNode::~ButtonNode() = default;

NodeType ButtonNode::getType() const {
    return NodeType::Button;
}

sf::FloatRect ButtonNode::hitBox() {
    const sf::Vector2f position = getWorldPosition();
    sf::Vector2f origin;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        origin = getOrigin();
    }
    return {position - origin, size};
}

void ButtonNode::updateSelf(sf::Time) {
    const std::optional<SceneMouse> mouse = world != nullptr ? world->mouse() : std::nullopt;
    if (!mouse) {
        return;
    }
    // Leaving the box resets even a held button, so a release outside is no click.
    if (!hitBox().contains(mouse->position)) {
        if (state != Default) {
            enter(Default, "default");
        }
        return;
    }
    // A press begun elsewhere and dragged onto the button also makes it Active.
    if (mouse->held(sf::Mouse::Left)) {
        if (state != Active) {
            enter(Active, "active");
        }
        return;
    }
    if (state == Default) {
        enter(Hover, "hover");
    } else if (state == Active) {
        click(mouse->position);
    }
}

void ButtonNode::enter(State next, const char* animation) {
    state = next;
    playAnimation(animation, "");
}

// The state becomes Hover only after the handler returns, so onClick still sees Active.
void ButtonNode::click(sf::Vector2f position) {
    // Within a tick the mouse reads the same each time: the position is the one just tested.
    if (onClick) {
        onClick(this, position.x, position.y);
    }
    playAnimation("hover", "");
    state = Hover;
}

} // namespace zeph
