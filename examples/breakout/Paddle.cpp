/*
 * Turns held keys into a horizontal velocity on every update and leaves the movement itself to the
 * physics step. Without a body or a World the paddle is drawn but does not move.
 */
#include "Paddle.h"

#include "engine/core/World.h"
#include "engine/scene/JsonRead.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <box2d/box2d.h>
#include <cmath>
#include <json/value.h>

using namespace zeph;

namespace breakout {

Paddle::Paddle(World* world) : Node(world) {}

bool Paddle::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    const float read = jsonread::readFloat(json, "speed", speed);
    // Zero is accepted; negative, infinite or NaN keeps the earlier speed.
    speed = std::isfinite(read) && read >= 0 ? read : speed;
    return true;
}

void Paddle::updateSelf(sf::Time) {
    if (body == nullptr || world == nullptr) {
        return;
    }
    // Keys through the World, the application's one way in for the logic (no key is held
    // without an application).
    float direction = 0;
    // Each side counts once, even with both its keys held; left and right together cancel to 0.
    direction -= world->keyHeld(sf::Keyboard::Left) || world->keyHeld(sf::Keyboard::A);
    direction += world->keyHeld(sf::Keyboard::Right) || world->keyHeld(sf::Keyboard::D);
    // Stop at the World's edges.
    const float x = body->GetPosition().x * world->pixelToMeter;
    const float half = size.x / 2;
    // Blocks only the outward direction, so the paddle can always move back. With a World 480 wide
    // and a paddle 100 wide, moving right stops from x = 430.
    if ((direction < 0 && x - half <= 0) || (direction > 0 && x + half >= world->size.x)) {
        direction = 0;
    }
    // Set even when direction is 0, or the paddle would keep gliding after the key is released.
    body->SetLinearVelocity(b2Vec2(direction * speed / world->pixelToMeter, 0));
}

void Paddle::drawSelf(sf::RenderTarget& target, sf::RenderStates states, float) {
    sf::RectangleShape shape(size);
    shape.setOrigin(size / 2.f);
    shape.setFillColor(sf::Color(40, 40, 60));
    target.draw(shape, states);
}

} // namespace breakout
