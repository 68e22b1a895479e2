#include "BreakoutScene.h"

#include "engine/core/World.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"

#include <json/value.h>

using namespace zeph;

namespace breakout {

std::unique_ptr<World> loadBreakoutScene(Application* application, const std::string& path) {
    Json::Value description;
    if (!loadJsonFile(path, description)) {
        return nullptr;
    }
    auto world = std::make_unique<World>(application);
    world->load(description);
    if (description.isObject() && description.isMember("children")) {
        loadChildren(description["children"], world.get());
    }
    return world;
}

} // namespace breakout
