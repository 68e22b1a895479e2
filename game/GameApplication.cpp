#include "game/GameApplication.h"

void GameApplication::applySettings() {
    pauseKeys = settings.keys.pause;
    pauseOnFocusLoss = settings.pauseOnFocusLoss;
    setFullscreen(settings.fullscreen);
}
