#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"

#include <json/value.h>

namespace {

// Builds the root World from a scene file: its own settings, then its "children".
World* loadScene(Application* application, const std::string& path) {
    Json::Value description;
    if (!loadJsonFile(path, description)) {
        return nullptr;
    }
    auto* world = new World(application);
    world->load(description);
    if (description.isObject() && description.isMember("children")) {
        loadChildren(description["children"], world);
    }
    return world;
}

} // namespace

int main() {
    Application application;
    application.window.setVerticalSyncEnabled(true);
    application.title = "Zeph - Title tbd";
    application.root = loadScene(&application, "assets/scripts/level.json");
    application.run();
    return 0;
}
