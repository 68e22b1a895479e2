#include "engine/nodes/ButtonNode.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

namespace zeph {

MouseInput MouseInput::real() {
    return {[](const sf::Window& window) { return sf::Mouse::getPosition(window); },
            [] { return sf::Mouse::isButtonPressed(sf::Mouse::Left); }};
}

ButtonNode::ButtonNode(World* world) : SpriteNode(world) {}

ButtonNode::~ButtonNode() = default;

NodeType ButtonNode::getType() const {
    return NodeType::Button;
}

sf::RenderWindow* ButtonNode::window() const {
    if (world == nullptr || world->application == nullptr) {
        return nullptr;
    }
    return &world->application->window;
}

sf::Vector2f ButtonNode::mouseInWorld(const sf::RenderWindow& target) const {
    return target.mapPixelToCoords(mouse.position(target));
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
    const sf::RenderWindow* target = window();
    if (target == nullptr || !mouse.position || !mouse.leftButtonHeld) {
        return;
    }
    if (!hitBox().contains(mouseInWorld(*target))) {
        if (state != Default) {
            enter(Default, "default");
        }
        return;
    }
    if (mouse.leftButtonHeld()) {
        if (state != Active) {
            enter(Active, "active");
        }
        return;
    }
    if (state == Default) {
        enter(Hover, "hover");
    } else if (state == Active) {
        click(*target);
    }
}

void ButtonNode::enter(State next, const char* animation) {
    state = next;
    playAnimation(animation, "");
}

void ButtonNode::click(const sf::RenderWindow& target) {
    const sf::Vector2f position = mouseInWorld(target);
    if (onClick) {
        onClick(this, position.x, position.y);
    }
    playAnimation("hover", "");
    state = Hover;
}

} // namespace zeph
