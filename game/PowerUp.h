#pragma once

#include "game/GameObject.h"

#include <cstdint>

namespace zeph::game {

// What a power-up starts; the code is the index of its name in {"rainbow", "speed"}. `none`
// stands for a name that is in neither: such a power-up starts nothing.
enum class PowerUpKind : std::uint8_t {
    rainbow = 0,
    speed = 1,
    none = 2,
};

// A falling object whose pickup starts one of the level's ten-second effects: a rain of rainbow
// sheep, or the stronger gravity with twice the spawn rate.
class PowerUp : public GameObject {
public:
    explicit PowerUp(World* world);

    // The object's keys, then "powerup" (default "rainbow"). A name that is neither "rainbow"
    // nor "speed" is reported with one line and starts no effect.
    bool load(Json::Value& json) override;
    // "POWERUP! YAAY" on standard output, the effect's timer, then the object's pickup.
    void onPlayerContact(Node* player) override;

    // Seconds an effect lasts from its last pickup.
    static constexpr float kEffectDuration = 10.0f;

    // Effect started on pickup; from "powerup". Logic thread.
    PowerUpKind kind = PowerUpKind::rainbow;
};

} // namespace zeph::game
