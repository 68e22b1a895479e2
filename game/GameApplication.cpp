#include "game/GameApplication.h"

namespace zeph::game {

void GameApplication::applySettings() {
    pauseKeys = settings.keys.pause;
    pauseOnFocusLoss = settings.pauseOnFocusLoss;
    setFullscreen(settings.fullscreen);
}

} // namespace zeph::game
