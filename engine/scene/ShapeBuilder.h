#pragma once

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <json/value.h>
#include <string_view>

namespace zeph {
class PresentKeys;

// What every shape builder needs from the body it builds for.
struct ShapeContext {
    // Pixels per metre of the body's World; positive and finite.
    float pixelToMeter;
    // The node's "flipped": box angles are mirrored.
    bool flipped;
    // The shape description's members when the caller has already found them, else null.
    const PresentKeys* members = nullptr;
};

// Room for the geometry of one shape of any kind, so that building a fixture's shape takes no
// heap block (a chain still keeps its points on the heap): the physics library copies the
// shape into the fixture. Not copyable, as the chain it holds is not.
class ShapeGeometry {
public:
    ShapeGeometry() = default;
    ShapeGeometry(const ShapeGeometry&) = delete;
    ShapeGeometry& operator=(const ShapeGeometry&) = delete;

    // Each makes its kind the built shape and returns it to be filled.
    b2PolygonShape& makePolygon() { return made(polygon); }
    b2CircleShape& makeCircle() { return made(circle); }
    b2EdgeShape& makeEdge() { return made(edge); }
    b2ChainShape& makeChain() { return made(chain); }
    // The shape made last, or null.
    const b2Shape* get() const { return built; }

private:
    template <class Shape> Shape& made(Shape& shape) {
        built = &shape;
        return shape;
    }

    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;
    b2ChainShape chain;
    const b2Shape* built = nullptr;
};

// The geometry of one shape description of type `type` ("box", "polygon", "circle", "edge" or
// "chain"), in metres relative to the body origin, made in `geometry`; null after printing one
// line on why it cannot be built. Each kind has its own builder (BoxShapeBuilder.h and its
// siblings); what they make never makes the physics library abort.
const b2Shape* buildShape(std::string_view type, const Json::Value& shape,
                          const ShapeContext& context, ShapeGeometry& geometry);

} // namespace zeph
