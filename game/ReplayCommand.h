#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zeph {
class ReplayPlayer;
} // namespace zeph

namespace zeph::game {

class Level;

// The command line's record and replay options:
//     --record FILE    record everything played to FILE
//     --replay FILE    play the recording FILE in the window
//     --headless       with --replay: without a window, as fast as the machine allows
//     --verify         with --replay: compare the state hashes the recording holds
struct ReplayOptions {
    std::string recordFile;
    std::string replayFile;
    bool headless = false;
    bool verify = false;
};

// Plays options.replayFile, in the window or headless, prints the final score, the tick count
// and the state hash on standard output, and returns the program's exit code: 0 when it
// played (and matched, with --verify), 1 when the file cannot be played (unreadable, corrupt,
// truncated, another version or another level file), 3 when the game diverged from it.
int playReplayFile(const ReplayOptions& options);

// What a replay played headless reached.
struct HeadlessReplay {
    // It played to its end (or to where it diverged); false: it could not be played at all.
    bool played = false;
    // The game did not follow the recording.
    bool diverged = false;
    // The score of the level shown at the end, and the ticks played.
    std::uint32_t score = 0;
    std::uint64_t ticks = 0;
    // Why it could not be played, or where it diverged; "" when neither.
    std::string problem;
};

// Plays `replay` (loaded, not yet played) headless as fast as the machine allows, after
// checking that this program can play it (replayProblem). `afterTick`, when set, sees the level
// shown after every tick. Logic thread of its own making: it needs no display.
HeadlessReplay replayHeadless(ReplayPlayer& replay,
                              const std::function<void(const Level&)>& afterTick = {});

} // namespace zeph::game
