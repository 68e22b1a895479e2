#pragma once

#include <array>
#include <cstddef>
#include <json/value.h>
#include <string>
#include <string_view>

namespace zeph {

// An object's members, found in one pass over the object: most optional keys of a body or
// shape are absent, and asking for each one is a search of the member map every time.
class PresentKeys {
public:
    // Reads the members of `object`; anything but an object has none.
    explicit PresentKeys(const Json::Value& object);
    // True for a key the object has.
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // The member `key`, or null when the object has none (the same as jsonread::member).
    // Objects with many members are searched as before.
    // Inline: a body asks for twenty keys, most of them absent.
    const Json::Value* find(std::string_view key) const {
        if (tooMany != nullptr) {
            return findAmongMany(key);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Member& member = members[i];
            if (member.length == key.size() &&
                std::char_traits<char>::compare(member.name, key.data(), key.size()) == 0) {
                return member.value;
            }
        }
        return nullptr;
    }

private:
    const Json::Value* findAmongMany(std::string_view key) const;

    // Plain fields, left unset until filled: a body's keys are read hundreds of times a
    // second while spawning, and clearing sixteen entries would cost more than the search.
    struct Member {
        const char* name;
        std::size_t length;
        const Json::Value* value;
    };
    std::array<Member, 16> members;
    std::size_t count = 0;
    // Set when the object had more members than `members` holds.
    const Json::Value* tooMany = nullptr;
};

} // namespace zeph
