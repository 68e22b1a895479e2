#pragma once

#include "engine/scene/ShapeBuilder.h"

namespace zeph {

// An open chain through two or more "points" (pixels). The ghost vertices "prev" and "next"
// (objects {"x", "y"}) default to the first and last segments extended by their own length.
// Null, after printing why on the diagnostics stream, when the description cannot be built.
std::unique_ptr<b2Shape> buildChainShape(const Json::Value& shape, const ShapeContext& context);

} // namespace zeph
