/*
 * Scrolls a sprite downward tick by tick at a speed taken from the physics world's gravity, and
 * does nothing without that world.
 */
#include "game/ScrollingBackground.h"

#include "engine/core/World.h"

#include <box2d/b2_world.h>
#include <mutex>

namespace zeph::game {

ScrollingBackground::ScrollingBackground(World* world) : SpriteNode(world) {}

void ScrollingBackground::updateSelf(sf::Time dt) {
    if (world == nullptr || world->physics == nullptr) {
        return;
    }
    sf::Vector2f position;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        position = getPosition();
    }
    const float speed = world->pixelToMeter * world->physics->GetGravity().y;
    float y = position.y;
    // With a height of 1000 and a step of 5, y = 3 becomes -492, while y = -2 becomes 3 and jumps
    // on the next tick.
    if (y > 0) {
        y = y - size.y * 0.5f + dt.asSeconds() * speed;
    } else {
        y = y + dt.asSeconds() * speed;
    }
    setPosition(position.x, y);
}

} // namespace zeph::game
