#pragma once

#include "engine/core/ContactHandlers.h"
#include "engine/core/ContactRegistration.h"
#include "engine/scene/Node.h"

#include <string>

namespace breakout {

// The game's rules, as a node of the scene: a ball that touches a brick breaks it and adds its
// points to the score, shown in the overlay's "score" text as "Score: " and the number; a ball
// that falls below the World is lost and a new one is spawned from "ballFile" until "lives"
// run out, when the overlay's "over" node is shown. The balls are the node's children.
//
// Threads: everything runs on the logic thread; the contact handler runs inside the physics
// step and only marks bricks and counts, so the step's bodies are left alone.
class Rules : public zeph::Node, public zeph::ContactHandler {
public:
    explicit Rules(zeph::World* world);
    Rules(const Rules&) = delete;
    Rules& operator=(const Rules&) = delete;

    bool load(Json::Value& json) override;
    void updateSelf(sf::Time dt) override;
    void contact(b2Contact* contact, bool begin) override;

    // Object file of a new ball; set by load.
    std::string ballFile = "assets/ball.json";
    // Balls left to lose before the game is over; set by load.
    int lives = 3;
    // Points scored so far.
    int score = 0;
    // Bricks broken so far.
    int broken = 0;
    // Balls spawned after one was lost.
    int spawned = 0;

private:
    void showScore();
    void replaceLostBalls();

    // Keeps this node in its World's contact handlers while it lives.
    zeph::ContactRegistration contacts;
};

} // namespace breakout
