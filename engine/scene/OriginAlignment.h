#pragma once

#include <cstdint>
#include <string>

namespace zeph {

// Where a node's origin sits within its size. Codes 1 to 9 pick a corner, an edge middle
// or the centre; 0 leaves the origin alone.
enum class OriginAlignment : std::uint8_t {
    None = 0,
    TopLeft = 1,
    TopRight = 2,
    TopCenter = 3,
    CenterLeft = 4,
    CenterRight = 5,
    Center = 6,
    BottomLeft = 7,
    BottomRight = 8,
    BottomCenter = 9,
};

// Maps an alignment name to its code; every name that is not one of the eight known ones
// (including "center") selects Center.
OriginAlignment originAlignmentFromName(const std::string& name);

// The origin that `alignment` gives a node of the given size. None keeps `current`.
struct OriginPoint {
    float x; // pixels from the node's left edge
    float y; // pixels from the node's top edge
};
// The origin `alignment` gives a node `width` by `height` pixels; None keeps `current`.
OriginPoint alignedOrigin(OriginAlignment alignment, float width, float height,
                          OriginPoint current);

} // namespace zeph
