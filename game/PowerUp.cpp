/*
 * Turns the pickup of a falling object into a timed level effect: load settles the kind from the
 * scene's JSON, and onPlayerContact starts that kind's countdown when the world is a Level.
 */
#include "game/PowerUp.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "game/Level.h"

#include <array>
#include <iostream>
#include <json/value.h>

namespace zeph::game {

namespace {
// The order must match PowerUpKind: load casts a name's index straight to the enum, so "speed" at
// index 1 becomes PowerUpKind::speed.
const std::array<const char*, 2> kindNames = {"rainbow", "speed"};
} // namespace

PowerUp::PowerUp(World* world) : GameObject(world) {}

bool PowerUp::load(Json::Value& json) {
    if (!GameObject::load(json)) {
        return false;
    }
    const std::string name = jsonread::readString(json, "powerup", kindNames[0]);
    kind = PowerUpKind::none;
    for (std::size_t code = 0; code < kindNames.size(); ++code) {
        if (name == kindNames[code]) {
            kind = static_cast<PowerUpKind>(code);
        }
    }
    if (kind == PowerUpKind::none) {
        diagnostics() << "Unknown power-up '" << name << "', it will start no effect" << std::endl;
    }
    return true;
}

void PowerUp::onPlayerContact(Node* player) {
    std::cout << "POWERUP! YAAY" << std::endl;
    if (auto* level = dynamic_cast<Level*>(world)) {
        switch (kind) {
        case PowerUpKind::rainbow:
            // The timer is set, not added to: a pickup with 4 seconds left gives 10 seconds, not
            // 14.
            level->rainbowTimer = kEffectDuration;
            level->spawnTimer = 0;
            break;
        case PowerUpKind::speed:
            level->speedTimer = kEffectDuration;
            break;
        case PowerUpKind::none:
            break;
        }
    }
    GameObject::onPlayerContact(player);
}

} // namespace zeph::game
