/*
 * Repeats the physics library's polygon construction and mass arithmetic ahead of time, so
 * geometry it would assert on is turned down with a plain return value. polygonIsBuildable welds
 * the points, wraps the hull and then tests the hull's edges and area, each step relying on the
 * one before. MassCheck carries sums between calls: accepts weighs a candidate fixture against
 * them without changing them, and add has to follow once the fixture exists, or later checks miss
 * its share.
 */
#include "engine/scene/PhysicsGuards.h"

#include "engine/scene/Diagnostics.h"

#include <array>
#include <box2d/box2d.h>
#include <cfloat>
#include <cmath>
#include <ostream>

namespace zeph {

namespace {

// Smallest polygon area (square metres) accepted, with a safety margin over the library's own
// limit of FLT_EPSILON.
constexpr double minimumArea = 4.0 * FLT_EPSILON;

// Twice the signed area of the triangle (s, a, b), in double precision.
double doubledArea(const b2Vec2& s, const b2Vec2& a, const b2Vec2& b) {
    return (double(a.x) - s.x) * (double(b.y) - s.y) - (double(a.y) - s.y) * (double(b.x) - s.x);
}

// The points left after b2PolygonShape::Set's welding of points closer than half the slop.
int weldPoints(const std::vector<b2Vec2>& vertices, std::array<b2Vec2, b2_maxPolygonVertices>& ps) {
    int n = 0;
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    // The first point of a close group stays and later ones are dropped, so the order of the input
    // matters. `ps` cannot overflow because the caller has already limited the number of vertices.
    for (const b2Vec2& v : vertices) {
        bool unique = true;
        for (int j = 0; j < n; ++j) {
            if (b2DistanceSquared(v, ps[j]) < weld) {
                unique = false;
                break;
            }
        }
        if (unique) {
            ps[n++] = v;
        }
    }
    return n;
}

// Gift wrapping as b2PolygonShape::Set does it; the number of hull points, or 0 when the wrap
// would not close within the vertex limit.
int wrapHull(const std::array<b2Vec2, b2_maxPolygonVertices>& ps, int n,
             std::array<int, b2_maxPolygonVertices>& hull) {
    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i) {
        const float x = ps[i].x;
        // Starts from the rightmost point, the lowest one on a tie, which is certain to be a hull
        // corner.
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    int m = 0;
    int ih = i0;
    for (;;) {
        // Rounding can keep the wrap from returning to its start; without this stop the next write
        // would run past the end of `hull`.
        if (m >= b2_maxPolygonVertices) {
            return 0;
        }
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            // The candidate is still the current corner itself, which gives no direction to
            // compare with, so the next point replaces it.
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[hull[m]];
            const b2Vec2 v = ps[j] - ps[hull[m]];
            const float c = b2Cross(r, v);
            // A negative cross product puts point j to the right of the candidate edge, so j takes
            // over; the hull therefore runs counter-clockwise.
            if (c < 0.0f) {
                ie = j;
            }
            // Of points in one line the farthest wins: from (0,0), candidates (1,0) and (2,0) have
            // squared lengths 1 and 4, so (1,0) does not become a corner.
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) {
                ie = j;
            }
        }
        ++m;
        ih = ie;
        if (ie == i0) {
            return m;
        }
    }
}

} // namespace

bool withinPhysicsExtent(float metres) {
    // A NaN fails this comparison and so counts as beyond the extent.
    return std::fabs(metres) <= kMaxPhysicsExtent;
}

bool withinPhysicsExtent(const b2Vec2& metres) {
    return withinPhysicsExtent(metres.x) && withinPhysicsExtent(metres.y);
}

bool withinPhysicsExtent(const std::vector<b2Vec2>& points) {
    for (const b2Vec2& point : points) {
        if (!withinPhysicsExtent(point)) {
            return false;
        }
    }
    return true;
}

const char* keyBeyondPhysicsExtent(const std::vector<b2Vec2>& points,
                                   const std::optional<b2Vec2>& prev,
                                   const std::optional<b2Vec2>& next) {
    if (!withinPhysicsExtent(points)) {
        return "points";
    }
    if (prev && !withinPhysicsExtent(*prev)) {
        return "prev";
    }
    if (next && !withinPhysicsExtent(*next)) {
        return "next";
    }
    return nullptr;
}

void reportBeyondPhysicsExtent(const std::string& key, const char* consequence) {
    diagnostics() << "Key '" << key << "' reaches beyond " << kMaxPhysicsExtent << " metres, "
                  << consequence << std::endl;
}

bool polygonIsBuildable(const std::vector<b2Vec2>& vertices) {
    if (vertices.size() < 3 || vertices.size() > b2_maxPolygonVertices) {
        return false;
    }
    std::array<b2Vec2, b2_maxPolygonVertices> ps;
    const int n = weldPoints(vertices, ps);
    if (n < 3) {
        return false;
    }
    std::array<int, b2_maxPolygonVertices> hull;
    const int m = wrapHull(ps, n, hull);
    if (m < 3) {
        return false;
    }
    double area = 0;
    const b2Vec2 s = ps[hull[0]];
    for (int i = 0; i < m; ++i) {
        const b2Vec2 a = ps[hull[i]];
        const b2Vec2 b = ps[hull[(i + 1) % m]];
        if ((b - a).LengthSquared() <= b2_epsilon * b2_epsilon) {
            return false;
        }
        // Fans triangles out from the first hull point. The first and last contain that point
        // twice and add nothing; a unit square gets 0.5 from each of the two between, 1 in all.
        area += 0.5 * doubledArea(s, a, b);
    }
    return area > minimumArea;
}

bool polygonHasArea(const b2PolygonShape& polygon) {
    double area = 0;
    const b2Vec2 s = polygon.m_vertices[0];
    // With fewer than three vertices the loop does not run, the area stays 0 and the polygon is
    // refused.
    for (int i = 1; i + 1 < polygon.m_count; ++i) {
        area += 0.5 * doubledArea(s, polygon.m_vertices[i], polygon.m_vertices[i + 1]);
    }
    return area > minimumArea;
}

bool segmentIsLongEnough(const b2Vec2& a, const b2Vec2& b) {
    return b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop;
}

std::optional<std::size_t> firstShortSegment(const std::vector<b2Vec2>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!segmentIsLongEnough(points[i - 1], points[i])) {
            // For (0,0), (1,0), (1,0) the second segment fails at i = 2 and the result is 1. Fewer
            // than two points have no segment and give no index.
            return i - 1;
        }
    }
    return std::nullopt;
}

bool MassCheck::accepts(const b2Shape& shape, float density, b2MassData& data) const {
    shape.ComputeMass(&data, density);
    const double totalMass = mass + data.mass;
    double centreX = momentX + double(data.mass) * data.center.x;
    double centreY = momentY + double(data.mass) * data.center.y;
    const double totalInertia = inertia + data.I;
    constexpr double limit = 1e30;
    if (!std::isfinite(totalMass) || totalMass > limit || !std::isfinite(totalInertia) ||
        totalInertia > limit || totalInertia < 0) {
        return false;
    }
    // Without mass there is no centre to divide out, so this must come before the divisions below.
    if (totalMass <= 0) {
        return true;
    }
    if (totalMass < 1e-30) {
        return false;
    }
    centreX /= totalMass;
    centreY /= totalMass;
    if (std::fabs(centreX) > 1e15 || std::fabs(centreY) > 1e15) {
        return false;
    }
    // The inertia about the centre of mass matters only for a body that can rotate and has some
    // inertia.
    if (fixedRotation || totalInertia <= 0) {
        return true;
    }
    // Parallel axis theorem: mass 2 centred at (3, 0) with inertia 18.5 about the origin leaves
    // 18.5 - 2 * 9 = 0.5. The relative bound refuses a remainder so small beside the total that
    // single precision could round it away.
    const double central = totalInertia - totalMass * (centreX * centreX + centreY * centreY);
    return central > 1e-5 * totalInertia && central > 1e-30;
}

void MassCheck::add(const b2MassData& data) {
    mass += data.mass;
    momentX += double(data.mass) * data.center.x;
    momentY += double(data.mass) * data.center.y;
    inertia += data.I;
}

} // namespace zeph
