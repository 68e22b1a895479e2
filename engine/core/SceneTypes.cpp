#include "engine/core/SceneTypes.h"

#include <algorithm>

namespace zeph {

namespace {

// Lives as long as the process, like the NodeFactory's registry; a deque keeps its elements in
// place, so pointers handed out stay valid.
std::deque<SceneTypeSpec>& registered() {
    static std::deque<SceneTypeSpec> all;
    return all;
}

} // namespace

void registerSceneType(std::string markerKey, SceneLoader loader, KeyGroup worldKeys) {
    const bool known =
        std::any_of(registered().begin(), registered().end(),
                    [&](const SceneTypeSpec& type) { return type.markerKey == markerKey; });
    if (!known && loader) {
        registered().push_back({std::move(markerKey), std::move(loader), std::move(worldKeys)});
    }
}

const std::deque<SceneTypeSpec>& sceneTypes() {
    return registered();
}

const SceneTypeSpec* findSceneType(const Json::Value& root) {
    if (!root.isObject()) {
        return nullptr;
    }
    for (const SceneTypeSpec& type : registered()) {
        if (root.isMember(type.markerKey)) {
            return &type;
        }
    }
    return nullptr;
}

} // namespace zeph
