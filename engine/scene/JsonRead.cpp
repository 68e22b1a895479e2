/*
 * Turns JSON values into plain C++ and SFML values, checking the type before each conversion. The
 * keyed reads look a member up and pass what they find to the matching scalar conversion, which
 * reports a mismatch and returns the fallback. Points, rectangles and colours are built from the
 * same scalar conversions. Absence travels as a null pointer and stays silent, whereas a JSON null
 * counts as a present value. Nothing is kept between calls.
 */
#include "engine/scene/JsonRead.h"

#include "engine/scene/Diagnostics.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <utility>

namespace zeph {

namespace jsonread {

const Json::Value* member(const Json::Value& object, const char* key) {
    // JsonCpp's find accepts only objects and nulls, so every other type has to be turned away
    // first.
    if (!object.isObject()) {
        return nullptr;
    }
    return object.find(key, key + std::char_traits<char>::length(key));
}

void reportWrongType(std::string_view key, const char* expected) {
    diagnostics() << "Key '" << key << "' should be " << expected << ", using the default"
                  << std::endl;
}

bool asBool(const Json::Value& value, std::string_view key, bool fallback) {
    if (value.isBool() || value.isNumeric() || value.isNull()) {
        return value.asBool();
    }
    reportWrongType(key, "a boolean");
    return fallback;
}

float asFloat(const Json::Value& value, std::string_view key, float fallback) {
    if (value.isNumeric()) {
        return value.asFloat();
    }
    reportWrongType(key, "a number");
    return fallback;
}

int asInt(const Json::Value& value, std::string_view key, int fallback) {
    // isInt also holds for a real with a whole value in range, such as 3.0, so the numbers that go
    // on from here are fractions, NaN or beyond int.
    if (value.isInt()) {
        return value.asInt();
    }
    if (!value.isNumeric()) {
        reportWrongType(key, "a whole number");
        return fallback;
    }
    const double number = value.asDouble();
    // fmax and fmin ignore a NaN operand, so NaN would come out as the lowest int; it takes the
    // fallback instead, without a report.
    if (std::isnan(number)) {
        return fallback;
    }
    const double low = std::numeric_limits<int>::min();
    const double high = std::numeric_limits<int>::max();
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. 3.7 gives 3, -3.7 gives -3 and 1e10 gives 2147483647.
    return static_cast<int>(std::fmin(std::fmax(std::trunc(number), low), high));
}

std::string asString(const Json::Value& value, std::string_view key, const std::string& fallback) {
    if (value.isString()) {
        return value.asString();
    }
    reportWrongType(key, "a string");
    return fallback;
}

std::string_view asStringView(const Json::Value& value, std::string_view key,
                              std::string_view fallback) {
    const char* begin = nullptr;
    const char* end = nullptr;
    // The length comes from the two ends of the stored text, not from a terminator, so embedded
    // zero characters stay in the view.
    if (value.getString(&begin, &end)) {
        return {begin, static_cast<std::size_t>(end - begin)};
    }
    reportWrongType(key, "a string");
    // Returned as a view too, so the caller's fallback text must outlive the result.
    return fallback;
}

bool readBool(const Json::Value& object, const char* key, bool fallback) {
    const Json::Value* value = member(object, key);
    return value ? asBool(*value, key, fallback) : fallback;
}

float readFloat(const Json::Value& object, const char* key, float fallback) {
    const Json::Value* value = member(object, key);
    // A member holding JSON null is present, so it is reported and gives the fallback here, while
    // readBool takes it as false.
    return value ? asFloat(*value, key, fallback) : fallback;
}

int readInt(const Json::Value& object, const char* key, int fallback) {
    const Json::Value* value = member(object, key);
    return value ? asInt(*value, key, fallback) : fallback;
}

std::string readString(const Json::Value& object, const char* key, const std::string& fallback) {
    const Json::Value* value = member(object, key);
    return value ? asString(*value, key, fallback) : fallback;
}

bool isPoint(const Json::Value& value) {
    return value.isArray() || value.isObject();
}

namespace {
float pointPart(const Json::Value* part, std::string_view key, float missing) {
    if (part == nullptr) {
        return missing;
    }
    return asFloat(*part, key, missing);
}

// Elements 0 and 1 of an array (null past its end). Indexing searches the array's map, so the
// usual point, exactly two elements, is walked instead; an array built in code may skip
// indices, and those are indexed, which gives null for a hole.
std::pair<const Json::Value*, const Json::Value*> firstTwoElements(const Json::Value& array) {
    const Json::ArrayIndex count = array.size();
    if (count == 2) {
        auto it = array.begin();
        const Json::Value* first = &*it;
        // An array with only index 1 set has size 2 but one stored entry; the iterator then
        // reaches the end and the indexing below sorts out which element is missing.
        if (++it != array.end()) {
            return {first, &*it};
        }
    }
    return {count > 0 ? &array[0] : nullptr, count > 1 ? &array[1] : nullptr};
}
} // namespace

sf::Vector2f readPoint(const Json::Value& value, std::string_view key, sf::Vector2f missing) {
    if (value.isArray()) {
        const auto [x, y] = firstTwoElements(value);
        // Each part falls back on its own: [5] with a missing point of (1, 2) gives (5, 2).
        return {pointPart(x, key, missing.x), pointPart(y, key, missing.y)};
    }
    if (value.isObject()) {
        return {pointPart(member(value, "x"), key, missing.x),
                pointPart(member(value, "y"), key, missing.y)};
    }
    return missing;
}

std::optional<sf::Vector2f> readPointMember(const Json::Value& object, const char* key) {
    return readFoundPoint(member(object, key), key);
}

std::optional<sf::Vector2f> readFoundPoint(const Json::Value* value, const char* key) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!isPoint(*value)) {
        reportWrongType(key, "an array or object");
        return std::nullopt;
    }
    // No missing point is passed, so absent or non-numeric parts become 0.
    return readPoint(*value, key);
}

std::optional<Json::ArrayIndex> readPointList(const Json::Value& list, std::string_view key,
                                              const std::function<bool(sf::Vector2f point)>& take) {
    // A list that is not an array ends the loop at once and gives null, just as a finished list or
    // an early stop by `take` does. Points before a bad element have already been handed over by
    // the time its index is returned.
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        const Json::Value& point = list[i];
        if (!isPoint(point)) {
            return i;
        }
        if (!take(readPoint(point, key))) {
            break;
        }
    }
    return std::nullopt;
}

namespace {
// Reads one member of a rectangle; a missing member counts as 0.
bool rectPart(const Json::Value* part, int& out) {
    if (part == nullptr) {
        out = 0;
        return true;
    }
    if (!part->isNumeric()) {
        return false;
    }
    // The value is known to be numeric, so asInt reports nothing here and its fallback serves only
    // NaN.
    out = asInt(*part, "", 0);
    return true;
}
} // namespace

bool readRect(const Json::Value& value, sf::IntRect& out) {
    // Cleared first, so members that are never reached read as 0.
    out = sf::IntRect();
    if (value.isArray()) {
        const Json::ArrayIndex count = value.size();
        // The chain stops at the first non-number, leaving earlier members stored: [10, "a", 5, 6]
        // returns false with left 10 and the rest 0.
        return rectPart(count > 0 ? &value[0] : nullptr, out.left) &&
               rectPart(count > 1 ? &value[1] : nullptr, out.top) &&
               rectPart(count > 2 ? &value[2] : nullptr, out.width) &&
               rectPart(count > 3 ? &value[3] : nullptr, out.height);
    }
    if (value.isObject()) {
        return rectPart(member(value, "left"), out.left) &&
               rectPart(member(value, "top"), out.top) &&
               rectPart(member(value, "width"), out.width) &&
               rectPart(member(value, "height"), out.height);
    }
    return true;
}

const Json::Value* cellAt(const Json::Value& cells, const Json::Value& index) {
    if (!cells.isArray() || !index.isNumeric()) {
        return nullptr;
    }
    const double position = std::trunc(index.asDouble());
    // Written as a negated comparison so that NaN is refused as well. Both bounds are checked on
    // the double, before the cast to an index: with three cells, 2.9 gives cell 2 and 3 gives
    // null.
    if (!(position >= 0) || position >= static_cast<double>(cells.size())) {
        return nullptr;
    }
    return &cells[static_cast<Json::ArrayIndex>(position)];
}

bool isEmptyCell(const Json::Value& cell) {
    // Scalars such as 0 or false count as content.
    return cell.isNull() || ((cell.isArray() || cell.isObject()) && cell.empty());
}

sf::Uint8 lowByte(const Json::Value& value, const std::string& key, sf::Uint8 fallback) {
    // Wrapped, not clamped to 255: 300 gives 44 and -1 gives 255. The fallback already fits 8
    // bits, so the mask leaves it unchanged.
    return static_cast<sf::Uint8>(asInt(value, key, fallback) & 0xFF);
}

namespace {
sf::Uint8 channel(const Json::Value& array, Json::ArrayIndex i, const std::string& key,
                  sf::Uint8 missing) {
    // Checked before indexing, so a short array such as [r, g, b] takes its alpha from `missing`
    // without a report.
    if (i >= array.size()) {
        return missing;
    }
    return lowByte(array[i], key, missing);
}
} // namespace

sf::Color readColor(const Json::Value& array, const std::string& key, sf::Color missing) {
    if (!array.isArray()) {
        return missing;
    }
    return sf::Color(channel(array, 0, key, missing.r), channel(array, 1, key, missing.g),
                     channel(array, 2, key, missing.b), channel(array, 3, key, missing.a));
}

} // namespace jsonread

} // namespace zeph
