/*
 * Reads numbers, angles and points for physics from JSON, reporting a bad value and then giving a
 * fallback or an empty optional. The four number and angle readers all end in readChecked and
 * differ in the conversion and lower bound they pass. Points go through toMetres, which checks
 * them after conversion; readSegmentPoints combines readPoints with two optional ghost vertices
 * and fails as a whole if a needed part is unusable.
 */
#include "engine/scene/PhysicsRead.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/Units.h"

#include <cmath>
#include <ostream>

namespace zeph {

namespace physicsread {

using jsonread::member;
using jsonread::reportWrongType;

namespace {

// A number that must come out finite after `convert` and at least `minimum`. The fallback is
// already in converted units: an absent key, a value of the wrong type and an unusable number
// all give it as it is.
template <class Convert>
float readChecked(const Json::Value* value, const char* key, float fallback, Convert convert,
                  float minimum) {
    if (value == nullptr) {
        return fallback;
    }
    if (!value->isNumeric()) {
        reportWrongType(key, "a number");
        return fallback;
    }
    const float number = convert(value->asFloat());
    // Tested after the conversion, so an overflow there is caught too, and before the minimum,
    // because a NaN would pass the comparison below.
    if (!std::isfinite(number)) {
        reportWrongType(key, "a finite number");
        return fallback;
    }
    if (number < minimum) {
        reportWrongType(key, minimum == 0.f ? "a number of at least 0" : "a larger number");
        return fallback;
    }
    return number;
}

} // namespace

float readNumber(const Json::Value& object, const char* key, float fallback, float minimum) {
    return readFoundNumber(member(object, key), key, fallback, minimum);
}

float readAngle(const Json::Value& object, const char* key, float fallback) {
    return readFoundAngle(member(object, key), key, fallback);
}

float readFoundNumber(const Json::Value* found, const char* key, float fallback, float minimum) {
    return readChecked(
        found, key, fallback, [](float v) { return v; }, minimum);
}

float readFoundAngle(const Json::Value* found, const char* key, float fallback) {
    // The fallback skips the conversion: a default of 90 degrees has to be passed as about 1.571.
    // The lower bound of -FLT_MAX lets every finite angle through.
    return readChecked(found, key, fallback, degreesToRadians, -FLT_MAX);
}

bool isFinite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

std::optional<b2Vec2> toMetres(sf::Vector2f pixels, float pixelToMeter, std::string_view key) {
    const b2Vec2 metres = pixelsToMetres(pixels, pixelToMeter);
    if (!isFinite(metres)) {
        reportWrongType(key, "a point with finite coordinates");
        return std::nullopt;
    }
    return metres;
}

std::optional<std::vector<b2Vec2>> readPoints(const Json::Value& points, float pixelToMeter) {
    std::vector<b2Vec2> result;
    result.reserve(points.size());
    bool finite = true;
    const std::optional<Json::ArrayIndex> notAPoint =
        jsonread::readPointList(points, "points", [&](sf::Vector2f point) {
            const std::optional<b2Vec2> metres = toMetres(point, pixelToMeter, "points");
            finite = metres.has_value();
            if (finite) {
                result.push_back(*metres);
            }
            return finite;
        });
    // toMetres has already reported this point, so returning here avoids a second message about a
    // malformed entry.
    if (!finite) {
        return std::nullopt;
    }
    if (notAPoint) {
        diagnostics() << "Shape point " << *notAPoint
                      << " should be an array or object, shape skipped" << std::endl;
        return std::nullopt;
    }
    return result;
}

namespace {

// One ghost vertex; sets `bad` when it is given but not finite.
std::optional<b2Vec2> ghostVertex(const Json::Value& shape, const char* key, float pixelToMeter,
                                  bool& bad) {
    const Json::Value* value = member(shape, key);
    // These forms all mean "not given" and pass without a message, leaving `bad` as it was.
    if (value == nullptr || value->isNull() || (value->isObject() && value->empty()) ||
        (value->isArray() && value->empty())) {
        return std::nullopt;
    }
    // A filled array such as [1, 2] ends up here: it is reported, but `bad` stays unset, so the
    // shape is kept without this ghost vertex.
    if (!value->isObject()) {
        reportWrongType(key, "an object {\"x\", \"y\"}");
        return std::nullopt;
    }
    std::optional<b2Vec2> point = toMetres(jsonread::readPoint(*value, key), pixelToMeter, key);
    // Keeps an earlier failure, since both ghost vertices share one flag and a good "next" must
    // not clear a bad "prev".
    bad = bad || !point;
    return point;
}

} // namespace

std::optional<SegmentPoints> readSegmentPoints(const Json::Value& shape, const Json::Value& points,
                                               float pixelToMeter) {
    std::optional<std::vector<b2Vec2>> vertices = readPoints(points, pixelToMeter);
    bool bad = false;
    const std::optional<b2Vec2> prev = ghostVertex(shape, "prev", pixelToMeter, bad);
    const std::optional<b2Vec2> next = ghostVertex(shape, "next", pixelToMeter, bad);
    // Tested only after all three reads, so problems in the ghost vertices are reported even when
    // the points have failed.
    if (!vertices || bad) {
        return std::nullopt;
    }
    return SegmentPoints{std::move(*vertices), prev, next};
}

} // namespace physicsread

} // namespace zeph
