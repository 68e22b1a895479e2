/*
 * Picks a dash's target in two steps: dashSearchFor turns the held arrows into a box and a range
 * of angles, and a DashQuery built from them is handed each fixture the physics world finds in the
 * box. The query carries its best candidate from call to call, so one object serves one search.
 * The y axis points down the screen, which decides which half of the world is up.
 */
#include "game/DashQuery.h"
#include "game/GameNodeType.h"

#include "engine/scene/Node.h"
#include "engine/scene/NodeOf.h"
#include "engine/scene/NodeType.h"
#include "engine/scene/Units.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <cmath>

namespace zeph::game {

namespace {

// Direction windows in degrees.
constexpr float kUpMin = 220.f, kUpMax = 320.f;
constexpr float kDownMin = 40.f, kDownMax = 140.f;
constexpr float kLeftMin = 130.f, kLeftMax = 230.f;
// Each window is 100 degrees wide around its axis, so neighbours overlap by 10: 135 degrees lies
// in both Down and Left. This one starts below zero because it spans the point where angles wrap.
constexpr float kRightMin = -50.f, kRightMax = 50.f;

DashSearch makeSearch(b2Vec2 lower, b2Vec2 upper, float minAngle, float maxAngle) {
    DashSearch search;
    search.box.lowerBound = lower;
    search.box.upperBound = upper;
    search.minAngle = minAngle;
    search.maxAngle = maxAngle;
    return search;
}

constexpr int code(NodeType type) {
    return static_cast<int>(type);
}

// Only objects, animals and later codes are dash targets: every code above the player's. The
// test below is one comparison of codes, so the order it relies on is checked where it is used:
// the engine's types and the player come below the first target, the targets from it onwards.
constexpr NodeType kFirstDashTarget = GameNodeType::Object;
// A node type inserted between these two codes would silently become a target; this stops the
// build instead.
static_assert(code(GameNodeType::Player) + 1 == code(kFirstDashTarget),
              "the first dash target must follow the player's code directly");
static_assert(code(GameNodeType::Player) >= kFirstGameNodeType,
              "the player's code must come after every engine node type");
static_assert(code(GameNodeType::Object) >= code(kFirstDashTarget) &&
                  code(GameNodeType::Animal) >= code(kFirstDashTarget),
              "objects and animals must have codes of dash targets");

bool isDashTarget(const Node& node) {
    return code(node.getType()) >= code(kFirstDashTarget);
}

} // namespace

std::optional<DashSearch> dashSearchFor(const ArrowKeys& arrows, const b2Vec2& p, float width,
                                        float height) {
    std::optional<DashSearch> search;
    // These are separate tests, not an else chain, so a later key overwrites an earlier one: Up
    // with Right searches to the right only.
    if (arrows.up) {
        search = makeSearch({0, 0}, {width, p.y}, kUpMin, kUpMax);
    }
    if (arrows.down) {
        search = makeSearch({0, p.y}, {width, height}, kDownMin, kDownMax);
    }
    if (arrows.left) {
        search = makeSearch({0, 0}, {p.x, height}, kLeftMin, kLeftMax);
    }
    if (arrows.right) {
        search = makeSearch({p.x, 0}, {width, height}, kRightMin, kRightMax);
    }
    return search;
}

DashQuery::DashQuery(const b2Vec2& origin, const DashSearch& search, const Node* exclude)
    : origin(origin), minAngle(search.minAngle), maxAngle(search.maxAngle), exclude(exclude) {}

bool DashQuery::ReportFixture(b2Fixture* fixture) {
    Node* node = zeph::nodeOf(fixture);
    // Returning true tells Box2D to go on; false would end the query before nearer nodes were
    // seen.
    if (node == nullptr || !isDashTarget(*node) || !node->render || node == exclude) {
        return true;
    }
    const b2Vec2 offset = fixture->GetBody()->GetPosition() - origin;
    const float distance = offset.Length();
    // Written as a negation so that a NaN distance is skipped too. On a tie the first node found
    // stays.
    if (!(distance < bestDistance)) {
        return true;
    }
    // atan2 gives -180 to 180, while the windows count upwards from 0: an offset of (0, -1) gives
    // -90, which becomes 270, the middle of Up.
    float degrees = radiansToDegrees(std::atan2(offset.y, offset.x));
    if (degrees < 0) {
        degrees += 360.f;
    }
    // The distance is stored only for a node inside the window, so a nearer one outside it can't
    // hide a farther valid one.
    if (insideWindow(degrees)) {
        found = node;
        bestDistance = distance;
    }
    return true;
}

bool DashQuery::insideWindow(float degrees) const {
    if (minAngle < degrees && degrees < maxAngle) {
        return true;
    }
    // For Right, 20 passes the first test, while 330 passes here as it is above -50 + 360 = 310.
    return minAngle < 0 && degrees > minAngle + 360.f;
}

} // namespace zeph::game
