/*
 * Builds colours from JSON numbers, one low byte for each channel.
 */
#include "engine/nodes/ColorFromJson.h"

#include "engine/scene/JsonRead.h"

namespace zeph {

sf::Uint8 lowByte(const Json::Value& value, const std::string& key, sf::Uint8 fallback) {
    // 300 gives 44 and -2 gives 254.
    return static_cast<sf::Uint8>(jsonread::asInt(value, key, fallback) & 0xFF);
}

namespace {
// The size check lets short arrays through: [10, 20, 30] gets an alpha of 255.
sf::Uint8 channel(const Json::Value& array, Json::ArrayIndex i, const std::string& key) {
    return i < array.size() ? lowByte(array[i], key, 255) : 255;
}
} // namespace

sf::Color colorFromArray(const Json::Value& array, const std::string& key) {
    return sf::Color(channel(array, 0, key), channel(array, 1, key), channel(array, 2, key),
                     channel(array, 3, key));
}

} // namespace zeph
