#include "engine/scene/JsonRead.h"

#include "engine/scene/Diagnostics.h"

#include <cmath>
#include <ostream>
#include <limits>

namespace jsonread {

const Json::Value* member(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return nullptr;
    }
    return object.find(key, key + std::char_traits<char>::length(key));
}

void reportWrongType(const std::string& key, const char* expected) {
    diagnostics() << "Key '" << key << "' should be " << expected << ", using the default"
              << std::endl;
}

bool asBool(const Json::Value& value, const std::string& key, bool fallback) {
    if (value.isBool() || value.isNumeric() || value.isNull()) {
        return value.asBool();
    }
    reportWrongType(key, "a boolean");
    return fallback;
}

float asFloat(const Json::Value& value, const std::string& key, float fallback) {
    if (value.isNumeric()) {
        return value.asFloat();
    }
    reportWrongType(key, "a number");
    return fallback;
}

int asInt(const Json::Value& value, const std::string& key, int fallback) {
    if (value.isInt()) {
        return value.asInt();
    }
    if (!value.isNumeric()) {
        reportWrongType(key, "a whole number");
        return fallback;
    }
    const double number = value.asDouble();
    if (std::isnan(number)) {
        return fallback;
    }
    const double low = std::numeric_limits<int>::min();
    const double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::fmin(std::fmax(std::trunc(number), low), high));
}

std::string asString(const Json::Value& value, const std::string& key,
                     const std::string& fallback) {
    if (value.isString()) {
        return value.asString();
    }
    reportWrongType(key, "a string");
    return fallback;
}

bool readBool(const Json::Value& object, const char* key, bool fallback) {
    const Json::Value* value = member(object, key);
    return value ? asBool(*value, key, fallback) : fallback;
}

float readFloat(const Json::Value& object, const char* key, float fallback) {
    const Json::Value* value = member(object, key);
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

bool isPoint(const Json::Value& value) { return value.isArray() || value.isObject(); }

namespace {
float pointPart(const Json::Value* part, const std::string& key, float missing) {
    if (part == nullptr) {
        return missing;
    }
    return asFloat(*part, key, missing);
}
} // namespace

sf::Vector2f readPoint(const Json::Value& value, const std::string& key, sf::Vector2f missing) {
    if (value.isArray()) {
        const Json::ArrayIndex count = value.size();
        return {pointPart(count > 0 ? &value[0] : nullptr, key, missing.x),
                pointPart(count > 1 ? &value[1] : nullptr, key, missing.y)};
    }
    if (value.isObject()) {
        return {pointPart(member(value, "x"), key, missing.x),
                pointPart(member(value, "y"), key, missing.y)};
    }
    return missing;
}

} // namespace jsonread
