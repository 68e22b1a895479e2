/*
 * Reads a brick's worth and colour and draws it as a rectangle centred on the node's origin.
 */
#include "Brick.h"

#include "engine/scene/JsonRead.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <json/value.h>

using namespace zeph;

namespace breakout {

Brick::Brick(World* world) : Node(world) {}

bool Brick::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    points = jsonread::readInt(json, "points", points);
    // Without the key the colour keeps its initial value.
    if (const Json::Value* colorValue = jsonread::member(json, "color")) {
        color = jsonread::readColor(*colorValue, "color", color);
    }
    return true;
}

void Brick::drawSelf(sf::RenderTarget& target, sf::RenderStates states, float) {
    // Two pixels smaller each way, so touching bricks show a gap: 50 x 20 is drawn as 48 x 18.
    sf::RectangleShape shape(size - sf::Vector2f(2, 2));
    shape.setOrigin(shape.getSize() / 2.f);
    shape.setFillColor(color);
    target.draw(shape, states);
}

} // namespace breakout
