/*
 * Picks the builder by exact, case-sensitive comparison of the type name and returns its result
 * unchanged, null included. A new kind needs a branch here and room in ShapeGeometry.
 */
#include "engine/scene/ShapeBuilder.h"

#include "engine/scene/BoxShapeBuilder.h"
#include "engine/scene/ChainShapeBuilder.h"
#include "engine/scene/CircleShapeBuilder.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/EdgeShapeBuilder.h"
#include "engine/scene/PolygonShapeBuilder.h"

#include <box2d/b2_shape.h>
#include <ostream>

namespace zeph {

const b2Shape* buildShape(std::string_view type, const Json::Value& shape,
                          const ShapeContext& context, ShapeGeometry& geometry) {
    if (type == "box") {
        return buildBoxShape(shape, context, geometry);
    }
    if (type == "polygon") {
        return buildPolygonShape(shape, context, geometry);
    }
    if (type == "circle") {
        return buildCircleShape(shape, context, geometry);
    }
    if (type == "edge") {
        return buildEdgeShape(shape, context, geometry);
    }
    if (type == "chain") {
        return buildChainShape(shape, context, geometry);
    }
    // Also reached for "Box" or an empty type. `geometry` is untouched, so its get() still gives
    // whatever was made before.
    diagnostics() << "Unknown shape type" << std::endl;
    return nullptr;
}

} // namespace zeph
