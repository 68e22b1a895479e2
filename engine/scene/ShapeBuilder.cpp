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

std::unique_ptr<b2Shape> buildShape(const std::string& type, const Json::Value& shape,
                                    const ShapeContext& context) {
    if (type == "box") {
        return buildBoxShape(shape, context);
    }
    if (type == "polygon") {
        return buildPolygonShape(shape, context);
    }
    if (type == "circle") {
        return buildCircleShape(shape, context);
    }
    if (type == "edge") {
        return buildEdgeShape(shape, context);
    }
    if (type == "chain") {
        return buildChainShape(shape, context);
    }
    diagnostics() << "Unknown shape type" << std::endl;
    return nullptr;
}

} // namespace zeph
