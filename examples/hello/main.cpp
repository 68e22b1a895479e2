// A game of its own on the installed engine: it registers one node type ("spinner", with the
// keys it reads), counts the spinners that land on the floor, and runs a scene from its own
// assets folder, read relative to the working directory.
#include "HelloTypes.h"
#include "Landings.h"

#include "engine/core/Application.h"
#include "engine/core/DisplayCheck.h"
#include "engine/core/LoadScene.h"
#include "engine/core/World.h"

#include <memory>

using namespace zeph;

int main() {
    // Without a display: one line and exit code 1, not the graphics library's abort.
    if (!checkDisplayForWindow()) {
        return 1;
    }
    hello::registerHelloTypes();
    Application application;
    application.window.setVerticalSyncEnabled(true);
    application.title = "Hello, Zeph";
    // The window is cleared to white unless told otherwise; the scene's texts are dark.
    application.clearColor = sf::Color(236, 240, 244);
    // Declared after the application, so the scene is deleted first, once both loops are over.
    std::unique_ptr<World> scene = loadScene<World>(&application, "assets/hello.json");
    if (!scene) {
        return 1;
    }
    hello::Landings landings(*scene);
    application.root = scene.get();
    application.run();
    return 0;
}
