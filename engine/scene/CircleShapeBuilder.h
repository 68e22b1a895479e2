#pragma once

#include "engine/scene/ShapeBuilder.h"

namespace zeph {

// A circle: centre "x", "y" (pixels, default 0) and "radius" (pixels, default 0.5).
// The shape, made in `geometry`; null, after printing why on the diagnostics stream, when the
// description cannot be built.
const b2Shape* buildCircleShape(const Json::Value& shape, const ShapeContext& context,
                                ShapeGeometry& geometry);

} // namespace zeph
