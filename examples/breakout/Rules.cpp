/*
 * Reacts to contacts during the physics step and checks the balls on each update. A contact only
 * sets flags and counters on the brick and the score; the update marks fallen balls dead, then
 * spends a life on a new ball or shows the "over" node. Overlay nodes are looked up by name at
 * each use, so a scene may leave them out.
 */
#include "Rules.h"

#include "Ball.h"
#include "Brick.h"

#include "engine/core/World.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeOf.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <json/value.h>

using namespace zeph;

namespace breakout {

Rules::Rules(World* world) : Node(world) {
    if (world != nullptr) {
        contacts = ContactRegistration(*world, *this);
    }
}

bool Rules::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    ballFile = jsonread::readString(json, "ballFile", ballFile);
    // Negative lives count as 0: the first lost ball ends the game.
    lives = std::max(0, jsonread::readInt(json, "lives", lives));
    return true;
}

void Rules::contact(b2Contact* contact, bool begin) {
    if (!begin) {
        return;
    }
    Node* a = nodeOf(contact->GetFixtureA());
    Node* b = nodeOf(contact->GetFixtureB());
    // Either fixture may be the brick, so both are tried.
    auto* brick =
        dynamic_cast<Brick*>(a) != nullptr ? dynamic_cast<Brick*>(a) : dynamic_cast<Brick*>(b);
    const bool ball = dynamic_cast<Ball*>(a) != nullptr || dynamic_cast<Ball*>(b) != nullptr;
    // The dead flag keeps a brick touched twice before its removal from scoring twice.
    if (brick == nullptr || !ball || brick->dead) {
        return;
    }
    // Bodies cannot be destroyed inside the step: the brick goes at its next update.
    brick->render = false;
    brick->dead = true;
    score += brick->points;
    ++broken;
    // Safe here: the text takes its own lock, and the handler runs on the logic thread.
    showScore();
}

void Rules::updateSelf(sf::Time) {
    replaceLostBalls();
}

void Rules::showScore() {
    Node* overlay = world != nullptr ? world->ui : nullptr;
    if (auto* text =
            overlay != nullptr ? dynamic_cast<TextNode*>(overlay->findChild("score")) : nullptr) {
        text->setText("Score: " + std::to_string(score));
    }
}

void Rules::replaceLostBalls() {
    if (world == nullptr) {
        return;
    }
    // The balls are this node's children, so a new one joins before they are updated.
    bool anyBall = false;
    for (Node* child : children) {
        auto* ball = dynamic_cast<Ball*>(child);
        // A ball without a body counts as no ball, so it does not hold back a replacement.
        if (ball == nullptr || ball->dead || ball->body == nullptr) {
            continue;
        }
        // Lost once its centre is a full ball height below the World: with height 640 and a ball
        // of 16, past y = 656.
        if (ball->body->GetPosition().y * world->pixelToMeter > world->size.y + ball->size.y) {
            ball->dead = true;
        } else {
            anyBall = true;
        }
    }
    // One ball still in play is enough. Spawning waits until the loop is over, because a new ball
    // joins `children`.
    if (anyBall) {
        return;
    }
    if (lives > 0) {
        // Spent before loading, so a file that cannot be loaded uses up the lives instead of being
        // tried for ever; `spawned` counts only successes.
        --lives;
        if (loadNodeFile(this, ballFile) != nullptr) {
            ++spawned;
        }
    } else if (Node* over = world->ui != nullptr ? world->ui->findChild("over") : nullptr) {
        over->active = true;
    }
}

} // namespace breakout
