#pragma once

#include <SFML/Graphics/Color.hpp>
#include <json/value.h>
#include <string>

namespace zeph {

// A colour from an array [r, g, b, a] of whole numbers. A missing element counts as 255; every
// channel is reduced to its low byte, so 256 gives 0 and -1 gives 255. An element that is not a
// number is reported under `key` and counts as missing.
sf::Color colorFromArray(const Json::Value& array, const std::string& key);

// The low byte of a whole number read under `key` (reals are truncated); `fallback` when it is not
// a number.
sf::Uint8 lowByte(const Json::Value& value, const std::string& key, sf::Uint8 fallback);

} // namespace zeph
