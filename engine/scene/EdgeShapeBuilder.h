#pragma once

#include "engine/scene/ShapeBuilder.h"

namespace zeph {

// A two-sided edge between exactly two "points" (pixels), with optional ghost vertices "prev"
// and "next" (objects {"x", "y"}) for smooth collisions with neighbouring edges.
// The shape, made in `geometry`; null, after printing why on the diagnostics stream, when the
// description cannot be built.
const b2Shape* buildEdgeShape(const Json::Value& shape, const ShapeContext& context,
                              ShapeGeometry& geometry);

} // namespace zeph
