/*
 * Makes a Box2D circle from a centre and a radius given in pixels. The sign is tested on the pixel
 * value, while finiteness and the physics extent are tested on the metres, and `geometry` is asked
 * for a circle after that.
 */
#include "engine/scene/CircleShapeBuilder.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"
#include "engine/scene/Units.h"

#include <box2d/b2_circle_shape.h>
#include <cmath>
#include <ostream>

namespace zeph {

namespace {
// Radius of a circle whose description gives none, in pixels.
constexpr float kDefaultCircleRadius = 0.5f;
} // namespace

const b2Shape* buildCircleShape(const Json::Value& shape, const ShapeContext& context,
                                ShapeGeometry& geometry) {
    const float scale = context.pixelToMeter;
    const float x = physicsread::readNumber(shape, "x", 0.f);
    const float y = physicsread::readNumber(shape, "y", 0.f);
    const float radius = physicsread::readNumber(shape, "radius", kDefaultCircleRadius);
    // NaN is not less than 0, so it passes this test and is stopped by the isfinite test after the
    // conversion.
    if (radius < 0) {
        diagnostics() << "Circle shape has a negative radius, shape skipped" << std::endl;
        return nullptr;
    }
    const std::optional<b2Vec2> centre = physicsread::toMetres({x, y}, scale, "x/y");
    const float metres = pixelsToMetres(radius, scale);
    if (!centre || !std::isfinite(metres)) {
        diagnostics() << "Circle shape has sizes out of range, shape skipped" << std::endl;
        return nullptr;
    }
    // The centre's coordinates are tested one at a time so that the message can name the key at
    // fault; with both too large, "x" is reported.
    const char* beyond = !withinPhysicsExtent(centre->x)   ? "x"
                         : !withinPhysicsExtent(centre->y) ? "y"
                         : !withinPhysicsExtent(metres)    ? "radius"
                                                           : nullptr;
    if (beyond != nullptr) {
        reportBeyondPhysicsExtent(beyond, "shape skipped");
        return nullptr;
    }
    b2CircleShape& circle = geometry.makeCircle();
    // A Box2D circle has no setter for its centre and radius, so its public fields are filled
    // directly.
    circle.m_p = *centre;
    circle.m_radius = metres;
    return &circle;
}

} // namespace zeph
