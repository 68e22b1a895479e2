#pragma once

#include "engine/scene/Node.h"

namespace breakout {

// The bat: a kinematic body the player moves left and right with the arrow keys or A and D,
// kept inside the World's width. Description: "speed" in pixels per second and the common keys
// (its "body" should be kinematic). Drawn as a rectangle the size of the node.
//
// Threads: the logic thread reads the keyboard and sets the body's velocity each tick.
class Paddle : public zeph::Node {
public:
    explicit Paddle(zeph::World* world);

    bool load(Json::Value& json) override;
    void updateSelf(sf::Time dt) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    // Top speed in pixels per second; set by load.
    float speed = 480;
};

} // namespace breakout
