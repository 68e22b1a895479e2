#pragma once

#include "engine/scene/ShapeBuilder.h"

namespace zeph {

// A convex polygon from "points" (at most b2_maxPolygonVertices points, each [x, y] or
// {"x", "y"} in pixels); the physics library welds close points and takes their convex hull.
// The shape, made in `geometry`; null, after printing why on the diagnostics stream, when the
// description cannot be built.
const b2Shape* buildPolygonShape(const Json::Value& shape, const ShapeContext& context,
                                 ShapeGeometry& geometry);

} // namespace zeph
