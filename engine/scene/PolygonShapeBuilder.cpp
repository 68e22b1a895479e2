/*
 * Checks the "points" of a shape description step by step and makes the polygon only when every
 * check has passed, so a rejected description leaves `geometry` as it was. The pointer returned
 * points into `geometry`, which must therefore outlive its use.
 */
#include "engine/scene/PolygonShapeBuilder.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"

#include <box2d/b2_polygon_shape.h>
#include <ostream>

namespace zeph {

const b2Shape* buildPolygonShape(const Json::Value& shape, const ShapeContext& context,
                                 ShapeGeometry& geometry) {
    const Json::Value* points = jsonread::member(shape, "points");
    if (points == nullptr || !points->isArray()) {
        diagnostics() << "Couldn't create fixture, points is no array" << std::endl;
        return nullptr;
    }
    // Counts the raw array, so repeated points count too; exactly b2_maxPolygonVertices still
    // passes. b2PolygonShape::Set asserts on a larger count.
    if (points->size() > b2_maxPolygonVertices) {
        diagnostics() << "Too many vertices!" << std::endl;
        return nullptr;
    }
    const std::optional<std::vector<b2Vec2>> vertices =
        physicsread::readPoints(*points, context.pixelToMeter);
    if (!vertices) {
        return nullptr;
    }
    if (!polygonIsBuildable(*vertices)) {
        diagnostics() << "Polygon needs at least 3 distinct points enclosing an area, shape "
                         "skipped"
                      << std::endl;
        return nullptr;
    }
    if (!withinPhysicsExtent(*vertices)) {
        reportBeyondPhysicsExtent("points", "shape skipped");
        return nullptr;
    }
    // From here nothing can fail: Set gets at least three points that enclose an area.
    b2PolygonShape& polygon = geometry.makePolygon();
    polygon.Set(vertices->data(), static_cast<int32>(vertices->size()));
    return &polygon;
}

} // namespace zeph
