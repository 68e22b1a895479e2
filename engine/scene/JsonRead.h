#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <functional>
#include <json/value.h>
#include <optional>
#include <string>
#include <string_view>

namespace zeph {

// Type-checked reads from scene descriptions. JsonCpp throws (or asserts) when a value is
// converted to a type it does not hold; these helpers never do. A present value of the wrong
// JSON type is reported with one line on standard error naming the key and what was expected,
// and the caller's fallback is used instead.
namespace jsonread {

// The member `key` of `object`, or null when `object` is not an object or has no such member.
const Json::Value* member(const Json::Value& object, const char* key);

// "Key '<key>' should be <expected>, using the default" on standard error.
void reportWrongType(std::string_view key, const char* expected);

// Booleans follow JsonCpp's conversion: numbers count as true when non-zero, null as false.
bool asBool(const Json::Value& value, std::string_view key, bool fallback);
float asFloat(const Json::Value& value, std::string_view key, float fallback);
// Whole numbers; reals are truncated and values beyond the int range are clamped.
int asInt(const Json::Value& value, std::string_view key, int fallback);
// Strings; any other type is reported and gives the fallback.
std::string asString(const Json::Value& value, std::string_view key, const std::string& fallback);
// The same without a copy: the text is viewed where `value` holds it, so the view lasts as long
// as the value is neither changed nor destroyed.
std::string_view asStringView(const Json::Value& value, std::string_view key,
                              std::string_view fallback);

// The same, looked up as object[key]; an absent member gives the fallback silently.
bool readBool(const Json::Value& object, const char* key, bool fallback);
float readFloat(const Json::Value& object, const char* key, float fallback);
int readInt(const Json::Value& object, const char* key, int fallback);
std::string readString(const Json::Value& object, const char* key, const std::string& fallback);

// True for the two point forms: an array [x, y] or an object {"x": x, "y": y}.
bool isPoint(const Json::Value& value);
// Reads either point form; a missing element or member gives the matching part of `missing`,
// an element that is not a number is reported and counts as missing. Other values give
// `missing` whole.
sf::Vector2f readPoint(const Json::Value& value, std::string_view key,
                       sf::Vector2f missing = {0.f, 0.f});
// The member `key` read as a point; null when absent, and (reported as "an array or object")
// when it is neither point form.
std::optional<sf::Vector2f> readPointMember(const Json::Value& object, const char* key);
// The same for a member already looked up; `found` is null when the member is absent.
std::optional<sf::Vector2f> readFoundPoint(const Json::Value* found, const char* key);

// Reads the elements of a point-list array in order with readPoint and hands each to `take`,
// which returns false to stop early. Reading stops at the first element that is not a point
// form; its index is returned (null when every element taken was a point).
std::optional<Json::ArrayIndex> readPointList(const Json::Value& list, std::string_view key,
                                              const std::function<bool(sf::Vector2f point)>& take);

// [left, top, width, height] or {"left", "top", "width", "height"}; missing members count as 0
// (real numbers are truncated) and any other value is the empty rectangle. False, with no
// message, when a member is present but not a number.
bool readRect(const Json::Value& value, sf::IntRect& out);

// The cell of the array `cells` addressed by `index`, or null when `index` is not a number, is
// negative or lies beyond the array. Real numbers are truncated.
const Json::Value* cellAt(const Json::Value& cells, const Json::Value& index);
// A cell with nothing in it: null, or an empty array or object.
bool isEmptyCell(const Json::Value& cell);

// An array [r, g, b, a] of whole numbers, each wrapped to 8 bits; a missing element takes the
// channel of `missing`, an element that is not a number is reported and counts as missing.
sf::Color readColor(const Json::Value& array, const std::string& key, sf::Color missing);
// The low byte of a whole number read under `key` (reals are truncated), as one colour channel;
// `fallback` when it is not a number.
sf::Uint8 lowByte(const Json::Value& value, const std::string& key, sf::Uint8 fallback);

} // namespace jsonread

} // namespace zeph
