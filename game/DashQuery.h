#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_world_callbacks.h>
#include <limits>
#include <optional>

namespace zeph {
class Node;
} // namespace zeph

namespace zeph::game {

// Where a dash looks: the search box (metres) and the direction window (degrees, both bounds
// exclusive, measured from +x towards +y, so up on the screen is 270).
struct DashSearch {
    b2AABB box;
    float minAngle = 0;
    float maxAngle = 0;
};

// Which arrow keys are held.
struct ArrowKeys {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;

    bool any() const { return up || down || left || right; }
};

// The search of the held arrow keys for a player at `position` in a world `width` x `height`
// (all in metres); none when no arrow is held. Up, Down, Left, Right are tried in that order,
// each held one replacing the earlier choice, so Right wins over Left, Left over Down, Down
// over Up.
std::optional<DashSearch> dashSearchFor(const ArrowKeys& arrows, const b2Vec2& position,
                                        float width, float height);

// Physics query of a dash: finds the nearest visible object or animal (node types above the
// player's) inside the direction window around `origin`, never `exclude`.
class DashQuery : public b2QueryCallback {
public:
    // Takes `minAngle`, `maxAngle` from `search`.
    DashQuery(const b2Vec2& origin, const DashSearch& search, const Node* exclude);

    // Considers the node owning `fixture`'s body; always true, so that every fixture in the box
    // is visited.
    bool ReportFixture(b2Fixture* fixture) override;

    // Where distances and angles are measured from: the player body's position, metres.
    b2Vec2 origin;
    // Direction window, degrees, both bounds exclusive. A negative minAngle also admits angles
    // above minAngle + 360.
    float minAngle;
    float maxAngle;
    // Best candidate so far; not owned. Null when none was found.
    Node* found = nullptr;
    // Distance of `found` from `origin`, metres.
    float bestDistance = std::numeric_limits<float>::infinity();
    // Node that is never a candidate (the player's last target); only compared.
    const Node* exclude;

private:
    bool insideWindow(float degrees) const;
};

} // namespace zeph::game
