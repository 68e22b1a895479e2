#pragma once

#include "engine/scene/Node.h"

#include <SFML/Graphics/Color.hpp>

namespace breakout {

// A brick the ball breaks: worth "points" (a whole number) when hit. Description: "points",
// "color" [r, g, b, a] and the common keys (its "body" should be static). The rules hide it when
// it is hit and it is removed at the next tick.
class Brick : public zeph::Node {
public:
    explicit Brick(zeph::World* world);

    bool load(Json::Value& json) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    // Score for breaking it; set by load.
    int points = 10;
    // Fill colour; set by load.
    sf::Color color = sf::Color(200, 80, 60);
};

} // namespace breakout
