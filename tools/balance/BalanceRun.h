#pragma once

#include <cstdint>
#include <string>

namespace zeph::game {

// How the scripted player plays.
enum class Strategy {
    // Touches nothing: the creature drifts wherever gravity and the walls leave it.
    Idle,
    // Flies towards the nearest animal with W, A, S, D and dashes at it with the arrow keys
    // once it is within dash reach.
    Chaser,
};

// The end of one game.
struct RunResult {
    // Seconds played until the game was over, or `limit` when it was not over by then.
    double survivalSeconds = 0;
    std::uint32_t score = 0;
    bool endedByLimit = false;
};

// Plays the real level from `sceneFile` with no window and no application: the level's random
// sources are seeded from `seed`, the player's keys come from the script, and ticks follow
// each other as fast as they can be computed. Stops at game over or after `limitSeconds`.
RunResult playOnce(const std::string& sceneFile, Strategy strategy, std::uint64_t seed,
                   double limitSeconds);

} // namespace zeph::game
