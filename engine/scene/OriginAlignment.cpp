/*
 * Turns an alignment name into a code by a linear table search, and a code into an origin point by
 * arithmetic on its value, so the enum's numbering must keep its rows of three.
 */
#include "engine/scene/OriginAlignment.h"

#include <array>
#include <utility>

namespace zeph {

OriginAlignment originAlignmentFromName(const std::string& name) {
    static const std::array<std::pair<const char*, OriginAlignment>, 8> names = {{
        {"top-left", OriginAlignment::TopLeft},
        {"top-right", OriginAlignment::TopRight},
        {"top-center", OriginAlignment::TopCenter},
        {"center-left", OriginAlignment::CenterLeft},
        {"center-right", OriginAlignment::CenterRight},
        {"bottom-left", OriginAlignment::BottomLeft},
        {"bottom-right", OriginAlignment::BottomRight},
        {"bottom-center", OriginAlignment::BottomCenter},
    }};
    for (const auto& [text, code] : names) {
        if (name == text) {
            return code;
        }
    }
    return OriginAlignment::Center;
}

OriginPoint alignedOrigin(OriginAlignment alignment, float width, float height,
                          OriginPoint current) {
    // Zero (None) and any value cast from outside the enum leave the origin untouched.
    const int code = static_cast<int>(alignment);
    if (code < 1 || code > 9) {
        return current;
    }
    // Codes run row by row in threes: the column picks x, the row picks y.
    switch (code % 3) {
    case 1:
        current.x = 0;
        break;
    case 2:
        current.x = width;
        break;
    default:
        current.x = width * 0.5f;
        break;
    }
    // BottomRight is 8: 8 % 3 is 2, so x is the width, and 8 is above 6, so y is the height.
    if (code <= 3) {
        current.y = 0;
    } else if (code <= 6) {
        current.y = height * 0.5f;
    } else {
        current.y = height;
    }
    return current;
}

} // namespace zeph
