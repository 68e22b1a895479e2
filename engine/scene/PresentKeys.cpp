#include "engine/scene/PresentKeys.h"

PresentKeys::PresentKeys(const Json::Value& object) {
    if (!object.isObject()) {
        return;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (count == names.size()) {
            everything = true;
            return;
        }
        const char* end = nullptr;
        const char* name = it.memberName(&end);
        names[count++] = std::string_view(name, static_cast<std::size_t>(end - name));
    }
}

bool PresentKeys::has(std::string_view key) const {
    if (everything) {
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i] == key) {
            return true;
        }
    }
    return false;
}
