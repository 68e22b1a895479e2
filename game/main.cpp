#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"

int main() {
    registerGameNodeTypes();
    GameApplication application;
    application.window.setVerticalSyncEnabled(true);
    application.title = "Zeph - Title tbd";
    // The first scene is installed directly: there is no scene before it to hand over from.
    application.root = loadLevel(&application, Level::kSceneFile);
    application.run();
    // The last scene is left to the end of the process.
    return 0;
}
