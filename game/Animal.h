#pragma once

#include "game/GameObject.h"

namespace zeph::game {

// Food: a falling object whose pickup adds its points to the level's score, gives the player
// its energy, counts it as eaten (the second one eaten removes the player's "guide") and lets
// the player dash again at once.
class Animal : public GameObject {
public:
    explicit Animal(World* world);

    NodeType getType() const override;
    // Score, energy, eaten count and cooldown, then the object's pickup.
    void onPlayerContact(Node* player) override;

    // Eaten animals after which the player's guide is removed.
    static constexpr std::int32_t kEatenCountRemovingGuide = 2;
};

} // namespace zeph::game
