#pragma once

#include "engine/scene/ShapeBuilder.h"

namespace zeph {

// A two-sided edge between exactly two "points" (pixels), with optional ghost vertices "prev"
// and "next" (objects {"x", "y"}) for smooth collisions with neighbouring edges.
// Null, after printing why on the diagnostics stream, when the description cannot be built.
std::unique_ptr<b2Shape> buildEdgeShape(const Json::Value& shape, const ShapeContext& context);

} // namespace zeph
