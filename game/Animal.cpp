#include "game/Animal.h"

#include "game/Level.h"
#include "game/Player.h"

namespace zeph::game {

Animal::Animal(World* world) : GameObject(world) {}

NodeType Animal::getType() const {
    return NodeType::Animal;
}

void Animal::onPlayerContact(Node* player) {
    if (auto* level = dynamic_cast<Level*>(world)) {
        level->addScore(points);
    }
    // Only a Player has energy to give; any other node of the player's type is still braked.
    if (auto* eater = dynamic_cast<Player*>(player)) {
        eater->changeEnergy(energy);
        ++eater->eatenCount;
        eater->cooldown = 0;
        if (eater->eatenCount == kEatenCountRemovingGuide) {
            if (Node* guide = eater->findChild("guide")) {
                guide->dead = true;
            }
        }
    }
    GameObject::onPlayerContact(player);
}

} // namespace zeph::game
