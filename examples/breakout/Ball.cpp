/*
 * Reads the ball's speed, then on each update keeps the direction physics gave it but resets its
 * length.
 */
#include "Ball.h"

#include "engine/core/World.h"
#include "engine/scene/JsonRead.h"

#include <box2d/box2d.h>
#include <cmath>
#include <json/value.h>

using namespace zeph;

namespace breakout {

Ball::Ball(World* world) : SpriteNode(world) {}

bool Ball::load(Json::Value& json) {
    if (!SpriteNode::load(json)) {
        return false;
    }
    // Zero, negative, infinite or NaN keeps the earlier speed.
    const float read = jsonread::readFloat(json, "speed", speed);
    speed = std::isfinite(read) && read > 0 ? read : speed;
    return true;
}

void Ball::updateSelf(sf::Time dt) {
    SpriteNode::updateSelf(dt);
    if (body == nullptr || world == nullptr) {
        return;
    }
    b2Vec2 velocity = body->GetLinearVelocity();
    const float length = velocity.Length();
    // Too slow to have a usable direction; also avoids dividing by zero below.
    if (length < 1e-3f) {
        return;
    }
    // Never too flat, or the ball would bounce between the side walls for ever.
    if (std::abs(velocity.y) < 0.25f * length) {
        // A level (5, 0) becomes (5, 1.25).
        velocity.y = std::copysign(0.25f * length, velocity.y == 0 ? 1.f : velocity.y);
    }
    // Length is measured again because y may have changed. 360 pixels per second at 80 pixels per
    // metre gives 4.5.
    velocity *= speed / world->pixelToMeter / velocity.Length();
    body->SetLinearVelocity(velocity);
}

} // namespace breakout
