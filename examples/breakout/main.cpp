// breakout: a small game on the installed engine. Arrow keys or A and D move the paddle.
#include "BreakoutScene.h"
#include "BreakoutTypes.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"

using namespace zeph;

int main() {
    breakout::registerBreakoutTypes();
    // The playfield stands upright: the view is the scene's 480 x 640 pixels, not the engine's
    // default 1024 x 576, and the window opens at that size.
    Application application(sf::Vector2u(480, 640));
    application.window.setVerticalSyncEnabled(true);
    application.title = "Breakout";
    // Declared after the application, so the scene is deleted first, once both loops are over.
    std::unique_ptr<World> scene =
        breakout::loadBreakoutScene(&application, "assets/breakout.json");
    if (!scene) {
        return 1;
    }
    application.root = scene.get();
    application.run();
    return 0;
}
