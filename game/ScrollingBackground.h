#pragma once

#include "engine/nodes/SpriteNode.h"

namespace zeph::game {

// A picture of two identical halves stacked vertically that scrolls down without end: it moves
// down at pixelToMeter x gravity pixels per second and jumps back up by half its height at the
// start of a tick on which its y is above 0. It has no physics body.
class ScrollingBackground : public SpriteNode {
public:
    explicit ScrollingBackground(World* world);

    // Moves the picture on by one tick. Logic thread.
    void updateSelf(sf::Time dt) override;
};

} // namespace zeph::game
