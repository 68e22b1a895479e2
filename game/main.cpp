#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace zeph;
using namespace zeph::game;

int main() {
#ifdef __GLIBC__
    // Blocks of a megabyte or more (images, light maps, the graphics driver's buffers) are
    // always mapped on their own and given back when freed. With glibc's adaptive threshold
    // they move into the heap after the first few are freed, and every restart of the level
    // then leaves the heap a little more fragmented: the game's memory crept up by a
    // texture's size every few dozen restarts.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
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
