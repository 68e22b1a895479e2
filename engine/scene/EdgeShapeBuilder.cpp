/*
 * Makes a single Box2D line segment from exactly two points. Reading, the length check and the
 * extent check each end in null on failure, and `geometry` is touched after all of them.
 */
#include "engine/scene/EdgeShapeBuilder.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"

#include <box2d/b2_edge_shape.h>
#include <ostream>

namespace zeph {

const b2Shape* buildEdgeShape(const Json::Value& shape, const ShapeContext& context,
                              ShapeGeometry& geometry) {
    const Json::Value* points = jsonread::member(shape, "points");
    // Three or more points are refused as well, not cut down to the first two.
    if (points == nullptr || !points->isArray() || points->size() != 2) {
        diagnostics() << "Did not provide 2 points for edge shape" << std::endl;
        return nullptr;
    }
    const std::optional<physicsread::SegmentPoints> read =
        physicsread::readSegmentPoints(shape, *points, context.pixelToMeter);
    // A failed read ends here without a message of its own from this function.
    if (!read) {
        return nullptr;
    }
    const b2Vec2 a = read->points[0];
    const b2Vec2 b = read->points[1];
    // Tested in metres, after conversion, so how far apart two points must be in pixels depends on
    // the scale.
    if (!segmentIsLongEnough(a, b)) {
        diagnostics() << "Edge shape points are too close together, shape skipped" << std::endl;
        return nullptr;
    }
    if (const char* beyond = keyBeyondPhysicsExtent(read->points, read->prev, read->next)) {
        reportBeyondPhysicsExtent(beyond, "shape skipped");
        return nullptr;
    }
    b2EdgeShape& edge = geometry.makeEdge();
    edge.SetTwoSided(a, b);
    if (read->prev) {
        edge.m_vertex0 = *read->prev;
    }
    if (read->next) {
        edge.m_vertex3 = *read->next;
    }
    return &edge;
}

} // namespace zeph
