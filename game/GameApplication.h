#pragma once

#include "engine/core/Application.h"
#include "engine/core/InputListeners.h"
#include "game/BestScore.h"
#include "game/Settings.h"

namespace zeph::game {

// The game's application: the engine's, with the player's settings and best score, which the
// level and the player read, M muting and unmuting the sound, and the sound pausing with the
// game.
class GameApplication : public Application {
public:
    explicit GameApplication(TickClock* tickClock = nullptr);
    ~GameApplication() override;

    // Hands the settings to the application: pause keys, pausing on focus loss, full screen,
    // the mixer's volumes and mute. Logic thread, before run() or between ticks.
    void applySettings();

    // Read by main before run(); the player's keys are read by each new Player.
    zeph::game::Settings settings;
    // Read by main before run(); a Level records its score here when its game ends.
    zeph::game::BestScore bestScore{""};

protected:
    void onPauseChanged(bool nowPaused) override;

private:
    // Toggles the mixer's mute on M.
    FunctionKeyListener muteKey;
};

} // namespace zeph::game
