#pragma once

#include "game/GameApplication.h"
#include "game/Level.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zeph {
class ReplayPlayer;
}

namespace zeph::game {

// A headless game of a level played by a script of keys, for measuring and checking recording
// and replaying: steering keys (W, A, S, D) held now and then, dashes (an arrow held and Space
// pressed) at random ticks, P pressed at the ticks in `pauseTicks`, and Up + Down held while
// the game is over, which restarts it. The script and the game's random sources are seeded
// from one number, so a seed always plays the same game.
class ScriptedGame {
public:
    explicit ScriptedGame(std::uint64_t seed, const std::string& sceneFile = Level::kSceneFile);
    // Deletes the scene the game ended in.
    ~ScriptedGame();
    ScriptedGame(const ScriptedGame&) = delete;
    ScriptedGame& operator=(const ScriptedGame&) = delete;

    // Sets the keys of the next tick from the script and runs it.
    void playTick();

    GameApplication application{nullptr, Application::Display::Headless};
    // Ticks (counted from 0) before which P is pressed.
    std::vector<int> pauseTicks;
    // Ticks played, and dashes the script started.
    int ticks = 0;
    int dashes = 0;

private:
    void holdScriptedKeys();

    std::mt19937_64 seeds;
    std::mt19937 script;
    std::vector<bool> held;
};

// Replays the loaded `replay` headless in a new game application, from its level and with its
// key bindings, until it ends or fails; `afterTick` is called after each tick.
void replayGame(ReplayPlayer& replay, const std::function<void(GameApplication&)>& afterTick);

} // namespace zeph::game
