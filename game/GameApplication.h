#pragma once

#include "engine/core/Application.h"
#include "engine/core/InputListeners.h"

namespace zeph::game {

// The game's application: the engine's, with the M key muting and unmuting the sound.
class GameApplication : public Application {
public:
    explicit GameApplication(TickClock* tickClock = nullptr);
    ~GameApplication() override;

private:
    // Toggles the mixer's mute on M.
    FunctionKeyListener muteKey;
};

} // namespace zeph::game
