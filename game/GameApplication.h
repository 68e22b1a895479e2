#pragma once

#include "engine/core/Application.h"
#include "game/BestScore.h"
#include "game/Settings.h"

namespace zeph::game {

// The game's application: the engine's, with the player's settings and best score, which the
// level and the player read.
class GameApplication : public Application {
public:
    using Application::Application;

    // Hands the settings to the application: pause keys, pausing on focus loss, full screen.
    // Logic thread, before run() or between ticks.
    void applySettings();

    // Read by main before run(); the player's keys are read by each new Player.
    zeph::game::Settings settings;
    // Read by main before run(); a Level records its score here when its game ends.
    zeph::game::BestScore bestScore{""};
};

} // namespace zeph::game
