#pragma once

#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_shape.h>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zeph {

// Checks that keep scene data away from the physics library's assertions. Debian builds Box2D
// with its assertions on, so geometry it refuses aborts the whole process instead of failing
// one shape; every check here runs before the call it protects, in the same single-precision
// arithmetic where that matters. Each names the assertion it prevents.

// Largest length or coordinate, in metres, a shape, body or joint anchor may have. Box2D is
// tuned for moving objects of 0.1 to 10 metres in a world of a few kilometres; far beyond
// that single precision runs out, and with geometry of some 1e20 metres the time-of-impact
// solver meets a degenerate simplex (b2_time_of_impact.cpp, `0 < count && count < 3`) as soon
// as a body touches it. 100 km leaves every sensible scene far inside the bound.
constexpr float kMaxPhysicsExtent = 1e5f;

bool withinPhysicsExtent(float metres);
bool withinPhysicsExtent(const b2Vec2& metres);
bool withinPhysicsExtent(const std::vector<b2Vec2>& points);

// The key of the first part of an edge or chain beyond the extent ("points", or the ghost
// vertex "prev" or "next" when given), or null when all of it lies within.
const char* keyBeyondPhysicsExtent(const std::vector<b2Vec2>& points,
                                   const std::optional<b2Vec2>& prev,
                                   const std::optional<b2Vec2>& next);

// "Key '<key>' reaches beyond 100000 metres, <consequence>" on the diagnostics stream.
void reportBeyondPhysicsExtent(const std::string& key, const char* consequence);

// Whether b2PolygonShape::Set accepts `vertices`. Set welds points closer than half the linear
// slop, wraps the rest in a convex hull and asserts on fewer than three distinct or hull
// points (`n < 3`, `m < 3`), on an edge of no length (`edge.LengthSquared() > b2_epsilon *
// b2_epsilon`) and, in ComputeCentroid, on a hull without area (`area > b2_epsilon`).
bool polygonIsBuildable(const std::vector<b2Vec2>& vertices);

// Whether a built polygon has area enough for a density: b2PolygonShape::ComputeMass asserts
// `area > b2_epsilon` when a fixture with density joins a dynamic body.
bool polygonHasArea(const b2PolygonShape& polygon);

// Whether a segment is long enough for the physics library: b2ChainShape::CreateChain asserts
// `b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop` for each of its segments, and an
// edge shorter than that collides with a normal of no length.
bool segmentIsLongEnough(const b2Vec2& a, const b2Vec2& b);
// Index of the first point of a chain whose segment to the next point is too short.
std::optional<std::size_t> firstShortSegment(const std::vector<b2Vec2>& points);

// Box2D recomputes a dynamic body's mass from all its fixtures whenever one with density is
// added (b2Body::ResetMassData), and asserts when the result is unusable: a rotational inertia
// about the centre of mass that rounds to zero or below (`m_I > 0.0f`, a tiny shape far from
// the body origin), or masses beyond single precision. This keeps the mass data of the
// fixtures accepted so far and checks in double precision, with a wide margin, that adding one
// more is safe.
class MassCheck {
public:
    MassCheck(bool dynamic, bool fixedRotation) : dynamic(dynamic), fixedRotation(fixedRotation) {}

    // Whether a fixture of this density changes the body's mass at all.
    bool affected(float density) const { return dynamic && density > 0.f; }

    // Computes the mass data of `shape` at `density` into `data` and tells whether the body
    // stays usable with it. `shape` must be buildable (polygons: polygonHasArea).
    bool accepts(const b2Shape& shape, float density, b2MassData& data) const;

    // Records the mass data of a fixture that was created.
    void add(const b2MassData& data);

private:
    bool dynamic;
    bool fixedRotation;
    // Sums over the fixtures created so far: mass, mass times centre, inertia about the body
    // origin.
    double mass = 0;
    double momentX = 0;
    double momentY = 0;
    double inertia = 0;
};

} // namespace zeph
