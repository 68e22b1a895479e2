/*
 * Box2D calls ReportFixture for each fixture whose bounds may overlap the queried box, and a false
 * return ends the query, so one blocking fixture that really contains the point settles the
 * answer.
 */
#include "engine/nodes/LightPointQuery.h"

#include "engine/scene/Node.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

namespace zeph {

bool blocksLight(b2Fixture& fixture) {
    const Node* node = reinterpret_cast<Node*>(fixture.GetBody()->GetUserData().pointer);
    return node == nullptr || !node->opaque;
}

LightPointQuery::LightPointQuery(b2Vec2 point) : point(point) {}

bool LightPointQuery::ReportFixture(b2Fixture* fixture) {
    if (!blocksLight(*fixture)) {
        return true;
    }
    if (fixture->TestPoint(point)) {
        inside = true;
        return false;
    }
    return true;
}

} // namespace zeph
