#pragma once

#include "engine/scene/Node.h"

#include <SFML/Graphics/Color.hpp>
#include <atomic>

// A coloured square that turns about its centre. Description: "size" [w, h] in pixels,
// "speed" in degrees per second (negative turns anticlockwise) and "color" [r, g, b, a].
//
// Threads: the logic thread advances `angle` each tick; the render thread reads it while it
// draws, so the node's own transformable is never written after loading.
class Spinner : public zeph::Node {
public:
    explicit Spinner(zeph::World* world);

    bool load(Json::Value& json) override;
    void updateSelf(sf::Time dt) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    // Turning speed in degrees per second; set by load.
    float speed = kDefaultSpeed;
    // Fill colour; set by load.
    sf::Color color = sf::Color::Black;
    // Current turn in degrees, kept within [0, 360); written by the logic thread, read by the
    // render thread.
    std::atomic<float> angle{0};

    static constexpr float kDefaultSpeed = 90;
};
