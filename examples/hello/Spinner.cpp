/*
 * Reads a speed and a colour once, then adds to an angle on each update and draws a square at that
 * angle, which is the only value passed between the two.
 */
#include "Spinner.h"

#include "engine/nodes/ColorFromJson.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <cmath>
#include <json/value.h>
#include <ostream>

using namespace zeph;

Spinner::Spinner(World* world) : Node(world) {}

bool Spinner::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    speed = jsonread::readFloat(json, "speed", speed);
    // A NaN or infinite speed would turn the angle into NaN, and no later update could bring it
    // back.
    if (!std::isfinite(speed)) {
        diagnostics() << "Key 'speed' should be a finite number of degrees per second, using "
                      << kDefaultSpeed << std::endl;
        speed = kDefaultSpeed;
    }
    if (const Json::Value* colorValue = jsonread::member(json, "color")) {
        color = colorFromArray(*colorValue, "color");
    }
    return true;
}

void Spinner::updateSelf(sf::Time dt) {
    // At 350 degrees, speed 90 and half a second give 395, stored as 35.
    angle = std::fmod(angle + speed * dt.asSeconds(), 360.f);
}

void Spinner::drawSelf(sf::RenderTarget& target, sf::RenderStates states, float /*frameTime*/) {
    sf::RectangleShape square(size);
    square.setOrigin(size / 2.f);
    square.setRotation(angle);
    square.setFillColor(color);
    target.draw(square, states);
}
