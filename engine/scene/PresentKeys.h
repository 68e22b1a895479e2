#pragma once

#include <array>
#include <cstddef>
#include <json/value.h>
#include <string_view>

// Which keys an object has, found in one pass over its members: most optional keys of a body
// or shape are absent, and asking for each one is a search of the member map every time.
class PresentKeys {
public:
    // Reads the member names of `object`; anything but an object has none.
    explicit PresentKeys(const Json::Value& object);
    // True for a key the object has (and for every key of an object with many members, which
    // are then looked up one by one as before).
    bool has(std::string_view key) const;

private:
    std::array<std::string_view, 16> names;
    std::size_t count = 0;
    bool everything = false;
};
