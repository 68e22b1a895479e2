/*
 * Fills a table of names and values that point into the object, so the object must outlive the
 * table unchanged.
 */
#include "engine/scene/PresentKeys.h"

namespace zeph {

PresentKeys::PresentKeys(const Json::Value& object) {
    if (!object.isObject()) {
        return;
    }
    const auto end = object.end();
    for (auto it = object.begin(); it != end; ++it) {
        // A 17th member ends the pass; find() then ignores the 16 stored entries and searches the
        // object.
        if (count == members.size()) {
            tooMany = &object;
            return;
        }
        const char* nameEnd = nullptr;
        const char* name = it.memberName(&nameEnd);
        members[count++] = {name, static_cast<std::size_t>(nameEnd - name), &*it};
    }
}

const Json::Value* PresentKeys::findAmongMany(std::string_view key) const {
    return tooMany->find(key.data(), key.data() + key.size());
}

} // namespace zeph
