#pragma once

#include "engine/scene/ShapeBuilder.h"

namespace zeph {

// A box: "width" and "height" (pixels, default 1), "angle" (degrees, mirrored when the node is
// flipped) and "origin" [x, y] (pixels, the centre; not mirrored).
// The shape, made in `geometry`; null, after printing why on the diagnostics stream, when the
// description cannot be built.
const b2Shape* buildBoxShape(const Json::Value& shape, const ShapeContext& context,
                             ShapeGeometry& geometry);

} // namespace zeph
