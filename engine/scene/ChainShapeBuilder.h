#pragma once

#include "engine/scene/ShapeBuilder.h"

namespace zeph {

// An open chain through two or more "points" (pixels). The ghost vertices "prev" and "next"
// (objects {"x", "y"}) default to the first and last segments extended by their own length.
// The shape, made in `geometry`; null, after printing why on the diagnostics stream, when the
// description cannot be built.
const b2Shape* buildChainShape(const Json::Value& shape, const ShapeContext& context,
                               ShapeGeometry& geometry);

} // namespace zeph
