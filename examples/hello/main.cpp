// A game of its own built on the installed engine: it registers one node type ("spinner", with
// the keys it reads) and
// runs a scene from its own assets directory, read relative to the working directory.
#include "HelloTypes.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"

#include <json/value.h>
#include <memory>
#include <string>

using namespace zeph;

namespace {

const char* const kSceneFile = "assets/hello.json";

// The scene's root World with its children, or null (with the loader's message) when the file
// cannot be read.
std::unique_ptr<World> loadScene(Application& application, const std::string& path) {
    Json::Value description;
    if (!loadJsonFile(path, description)) {
        return nullptr;
    }
    auto world = std::make_unique<World>(&application);
    world->load(description);
    if (description.isObject() && description.isMember("children")) {
        loadChildren(description["children"], world.get());
    }
    return world;
}

} // namespace

int main() {
    hello::registerHelloTypes();
    Application application;
    application.window.setVerticalSyncEnabled(true);
    application.title = "Hello, Zeph";
    // Declared after the application, so the scene is deleted first, once both loops are over.
    std::unique_ptr<World> scene = loadScene(application, kSceneFile);
    if (!scene) {
        return 1;
    }
    application.root = scene.get();
    application.run();
    return 0;
}
