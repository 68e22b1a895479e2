/*
 * Draws small pictures pixel by pixel into an SFML image that starts out transparent. The shapes
 * work out which pixels they cover and hand them to Canvas::set, which does the clipping, so
 * callers may pass shapes that hang over an edge. Colours replace what was there and are not
 * blended, so the order of calls decides what stays on top. Alpha above zero counts as drawn,
 * which is what the outline and the two pastes go by.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace artgen {

// Advances the state, which wraps modulo 2^32, so the order of calls is part of the result. The
// low eight bits are dropped because they repeat with short periods in such a generator. The bound
// must be above zero, as it is the divisor.
int Dice::below(int bound) {
    // Numerical Recipes' linear congruential step; plenty for scattering clouds.
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
}

// Uses 20 random bits, which a float holds exactly, so the largest result is 1048575/1048576 and
// rounding cannot lift it to 1.
float Dice::unit() {
    return static_cast<float>(below(1 << 20)) / static_cast<float>(1 << 20);
}

Canvas::Canvas(unsigned width, unsigned height) {
    image.create(width, height, sf::Color::Transparent);
}

bool Canvas::inside(int x, int y) const {
    return x >= 0 && y >= 0 && x < static_cast<int>(width()) && y < static_cast<int>(height());
}

void Canvas::set(int x, int y, sf::Color color) {
    if (inside(x, y)) {
        image.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), color);
    }
}

// Outside counts as transparent, which lets outline look at neighbours beyond the border without
// checks of its own.
sf::Color Canvas::get(int x, int y) const {
    return inside(x, y) ? image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y))
                        : sf::Color::Transparent;
}

void Canvas::fill(sf::Color color) {
    rect(0, 0, static_cast<int>(width()), static_cast<int>(height()), color);
}

void Canvas::rect(int x, int y, int w, int h, sf::Color color) {
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            set(column, row, color);
        }
    }
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, sf::Color color) {
    shadedEllipse(cx, cy, rx, ry, color, color, color);
}

// Scans the bounding box and keeps pixels whose offset, scaled by the radii, lies within the unit
// circle. Both radii divide, so they must be above zero.
void Canvas::shadedEllipse(float cx, float cy, float rx, float ry, sf::Color base, sf::Color light,
                           sf::Color dark) {
    const int left = static_cast<int>(std::floor(cx - rx));
    const int right = static_cast<int>(std::ceil(cx + rx));
    const int top = static_cast<int>(std::floor(cy - ry));
    const int bottom = static_cast<int>(std::ceil(cy + ry));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // Pixel centres, so that a radius of 3 gives a 6-pixel wide blob.
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
            const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy > 1.0f) {
                continue;
            }
            // Grows towards the bottom right: offsets (-0.5, -0.5) give -1 and the light colour,
            // (-0.5, 0.5) give 0 and the base.
            const float side = dx + dy;
            set(x, y, side > 0.75f ? dark : (side < -0.85f ? light : base));
        }
    }
}

// Bresenham's algorithm in integers, for any direction, with both end points drawn. From (0,0) to
// (3,1) the error starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
void Canvas::line(int x0, int y0, int x1, int y1, sf::Color color) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        set(x0, y0, color);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // Taken before either step, so both tests judge the same error; a diagonal move passes
        // both.
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x0 += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// A pixel is painted when its centre lies on the same side of all three edges. Either sign will
// do, so the corners may come in clockwise or anticlockwise order. Zero counts as inside, so
// triangles sharing an edge leave no gap, and the later one wins there.
void Canvas::triangle(float ax, float ay, float bx, float by, float cx, float cy, sf::Color color) {
    const auto edge = [](float px, float py, float qx, float qy, float x, float y) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const int left = static_cast<int>(std::floor(std::min({ax, bx, cx})));
    const int right = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    const int top = static_cast<int>(std::floor(std::min({ay, by, cy})));
    const int bottom = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float e0 = edge(ax, ay, bx, by, px, py);
            const float e1 = edge(bx, by, cx, cy, px, py);
            const float e2 = edge(cx, cy, ax, ay, px, py);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
                set(x, y, color);
            }
        }
    }
}

void Canvas::outline(sf::Color color) {
    // Neighbours are read from a copy; otherwise freshly painted pixels would count as drawn and
    // the outline would spread right and down.
    const Canvas before = *this;
    for (int y = 0; y < static_cast<int>(height()); ++y) {
        for (int x = 0; x < static_cast<int>(width()); ++x) {
            if (before.opaque(x, y)) {
                continue;
            }
            if (before.opaque(x - 1, y) || before.opaque(x + 1, y) || before.opaque(x, y - 1) ||
                before.opaque(x, y + 1)) {
                set(x, y, color);
            }
        }
    }
}

void Canvas::paste(const Canvas& source, int x, int y) {
    for (int row = 0; row < static_cast<int>(source.height()); ++row) {
        for (int column = 0; column < static_cast<int>(source.width()); ++column) {
            const sf::Color color = source.get(column, row);
            if (color.a > 0) {
                set(x + column, y + row, color);
            }
        }
    }
}

// The remainder of a negative number is negative in C++, hence the added size and second
// remainder: at width 16, column -3 becomes 13. A source larger than this picture overlaps itself,
// later pixels winning.
void Canvas::pasteWrapped(const Canvas& source, int x, int y) {
    const int w = static_cast<int>(width());
    const int h = static_cast<int>(height());
    for (int row = 0; row < static_cast<int>(source.height()); ++row) {
        for (int column = 0; column < static_cast<int>(source.width()); ++column) {
            const sf::Color color = source.get(column, row);
            if (color.a > 0) {
                set(((x + column) % w + w) % w, ((y + row) % h + h) % h, color);
            }
        }
    }
}

sf::Color mix(sf::Color a, sf::Color b, float t) {
    const auto channel = [t](sf::Uint8 from, sf::Uint8 to) {
        return static_cast<sf::Uint8>(std::lround(from + (to - from) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Picks one of the fixed bands without blending: hue 0.5 gives index 3, the green. Hue 1 wraps to
// the first band, and adding the count keeps negative indices in range.
sf::Color rainbow(float hue) {
    static const sf::Color bands[] = {{235, 60, 60}, {245, 150, 40}, {245, 225, 60},
                                      {80, 200, 90}, {60, 140, 235}, {150, 90, 220}};
    const int count = static_cast<int>(sizeof(bands) / sizeof(bands[0]));
    const int index = static_cast<int>(hue * static_cast<float>(count)) % count;
    return bands[(index + count) % count];
}

} // namespace artgen
