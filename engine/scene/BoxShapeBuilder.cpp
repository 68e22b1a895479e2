/*
 * Turns one box description into a Box2D polygon, going from pixels to metres. Each key is read
 * with its own fallback, then the converted values are tested for being finite, for sign and for
 * the physics extent, in that order. The polygon is requested from `geometry` after the last test,
 * so a refused description leaves `geometry` as it was.
 */
#include "engine/scene/BoxShapeBuilder.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"
#include "engine/scene/PresentKeys.h"
#include "engine/scene/Units.h"

#include <box2d/b2_polygon_shape.h>
#include <cmath>
#include <optional>
#include <ostream>

namespace zeph {

namespace {

// Width and height of a box whose description gives none, in pixels.
constexpr float kDefaultBoxSide = 1.f;

// The box's "origin" in pixels: the centre of the box relative to the body origin.
sf::Vector2f readCentre(const Json::Value* origin) {
    if (origin == nullptr) {
        return {};
    }
    if (!jsonread::isPoint(*origin)) {
        jsonread::reportWrongType("origin", "an array [x, y]");
        // A badly typed origin loses just the offset: the box is still built, centred on the body
        // origin.
        return {};
    }
    return jsonread::readPoint(*origin, "origin");
}

} // namespace

const b2Shape* buildBoxShape(const Json::Value& shape, const ShapeContext& context,
                             ShapeGeometry& geometry) {
    using physicsread::readFoundNumber;
    const float scale = context.pixelToMeter;
    std::optional<PresentKeys> ownKeys;
    // Keys the caller already looked up are used when given; otherwise `ownKeys` holds them, and
    // it has to live as long as the `keys` reference.
    const PresentKeys& keys = context.members ? *context.members : ownKeys.emplace(shape);
    const float width = readFoundNumber(keys.find("width"), "width", kDefaultBoxSide);
    const float height = readFoundNumber(keys.find("height"), "height", kDefaultBoxSide);
    const float angle = physicsread::readFoundAngle(keys.find("angle"), "angle", 0.f);
    const sf::Vector2f centrePixels = readCentre(keys.find("origin"));
    // SetAsBox takes half extents: a width of 10 pixels reaches 5 pixels to each side of the
    // centre.
    const float halfWidth = pixelsToMetres(width * 0.5f, scale);
    const float halfHeight = pixelsToMetres(height * 0.5f, scale);
    const std::optional<b2Vec2> centre = physicsread::toMetres(centrePixels, scale, "origin");
    // This comes before the sign test because NaN compares false with 0 and would pass it.
    if (!centre || !std::isfinite(halfWidth) || !std::isfinite(halfHeight)) {
        diagnostics() << "Box shape has sizes out of range, shape skipped" << std::endl;
        return nullptr;
    }
    if (halfWidth < 0 || halfHeight < 0) {
        diagnostics() << "Box shape has a negative width or height, shape skipped" << std::endl;
        return nullptr;
    }
    // The full sides are measured, not the halves, and the first key out of bounds is the one
    // named.
    const char* beyond = !withinPhysicsExtent(pixelsToMetres(width, scale))    ? "width"
                         : !withinPhysicsExtent(pixelsToMetres(height, scale)) ? "height"
                         : !withinPhysicsExtent(*centre)                       ? "origin"
                                                                               : nullptr;
    if (beyond != nullptr) {
        reportBeyondPhysicsExtent(beyond, "shape skipped");
        return nullptr;
    }
    b2PolygonShape& box = geometry.makePolygon();
    box.SetAsBox(halfWidth, halfHeight, *centre, context.flipped ? -angle : angle);
    return &box;
}

} // namespace zeph
