#pragma once

#include "engine/nodes/SpriteNode.h"

namespace breakout {

// The ball: a sprite with a dynamic body that keeps a constant speed, however the bounces
// change it. Description: "speed" in pixels per second, the sprite keys and the common keys
// (its "body" should be a dynamic, bouncing circle; its children may carry a light and a trail).
class Ball : public zeph::SpriteNode {
public:
    explicit Ball(zeph::World* world);

    bool load(Json::Value& json) override;
    void updateSelf(sf::Time dt) override;

    // Speed in pixels per second; set by load.
    float speed = 360;
};

} // namespace breakout
