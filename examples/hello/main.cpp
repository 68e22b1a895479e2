// A game of its own built on the installed engine: it registers one node type ("spinner", with
// the keys it reads) and
// runs a scene from its own assets directory, read relative to the working directory.
#include "HelloTypes.h"

#include "engine/core/Application.h"
#include "engine/core/LoadScene.h"
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"

#include <memory>

using namespace zeph;

namespace {

const char* const kSceneFile = "assets/hello.json";

} // namespace

int main() {
    hello::registerHelloTypes();
    Application application;
    application.window.setVerticalSyncEnabled(true);
    application.title = "Hello, Zeph";
    // Declared after the application, so the scene is deleted first, once both loops are over.
    std::unique_ptr<World> scene = zeph::loadScene<World>(&application, kSceneFile);
    if (!scene) {
        return 1;
    }
    application.root = scene.get();
    application.run();
    return 0;
}
