#pragma once

// Scene roots of a game's own: a World subclass (such as a level that spawns objects) that a
// scene file selects by a key only its root holds. The scene viewer loads such files with the
// game's loader, and the scene checker accepts the keys that World reads.

#include "engine/core/Application.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTypeKeys.h"

#include <deque>
#include <functional>
#include <json/value.h>
#include <string>

namespace zeph {

/// Builds a whole scene (its root and children) for `application` from the file at `path`;
/// null after the loader's messages.
using SceneLoader = std::function<Node*(Application* application, const std::string& path)>;

/// A registered scene root type.
struct SceneTypeSpec {
    std::string markerKey; ///< The root key that selects it ("objects").
    SceneLoader loader;    ///< Builds the scene.
    KeyGroup worldKeys;    ///< The keys its root reads beyond the engine World's.
};

/// Says that a scene file whose root holds `markerKey` is loaded by `loader` rather than as a
/// plain World, and that its root may hold `worldKeys` besides the World's own. Logic thread,
/// before loading. The first registration of a marker key wins.
void registerSceneType(std::string markerKey, SceneLoader loader, KeyGroup worldKeys = {});

/// The scene types registered, in registration order; elements stay where they are while more
/// are registered.
const std::deque<SceneTypeSpec>& sceneTypes();

/// The first registered scene type whose marker key `root` holds, or null.
const SceneTypeSpec* findSceneType(const Json::Value& root);

} // namespace zeph
