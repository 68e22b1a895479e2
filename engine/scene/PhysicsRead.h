#pragma once

#include <SFML/System/Vector2.hpp>
#include <box2d/b2_math.h>
#include <cfloat>
#include <json/value.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeph {

// Reads of physics quantities from body and shape descriptions, on top of the JSON-reading
// layer: numbers that must come out finite, angles in radians, points in metres. Each problem
// is one line on the diagnostics stream naming the key.
namespace physicsread {

// A finite number of at least `minimum`; anything else is reported and gives the fallback.
float readNumber(const Json::Value& object, const char* key, float fallback,
                 float minimum = -FLT_MAX);
// An angle given in degrees, in radians; one that does not come out finite is reported and
// gives the fallback (radians).
float readAngle(const Json::Value& object, const char* key, float fallback);
// The same two for a member already looked up; `found` is null when the member is absent.
float readFoundNumber(const Json::Value* found, const char* key, float fallback,
                      float minimum = -FLT_MAX);
float readFoundAngle(const Json::Value* found, const char* key, float fallback);

bool isFinite(const b2Vec2& v);

// A point in pixels converted to metres; null (reported) when it does not come out finite.
std::optional<b2Vec2> toMetres(sf::Vector2f pixels, float pixelToMeter, std::string_view key);

// The points of a "points" array in metres; null (reported) when one is not a finite point.
std::optional<std::vector<b2Vec2>> readPoints(const Json::Value& points, float pixelToMeter);

// The points of an edge or chain with its ghost vertices, all in metres.
struct SegmentPoints {
    std::vector<b2Vec2> points;
    std::optional<b2Vec2> prev; // "prev", when given
    std::optional<b2Vec2> next; // "next", when given
};

// Reads the array `points` and the shape's ghost vertices "prev" and "next" (objects
// {"x", "y"}; absent, null, an empty object and an empty array all count as not given). Null
// when a point or a given ghost vertex is unusable, after reporting it; a ghost vertex of the
// wrong type is reported and counts as not given.
std::optional<SegmentPoints> readSegmentPoints(const Json::Value& shape, const Json::Value& points,
                                               float pixelToMeter);

} // namespace physicsread

} // namespace zeph
