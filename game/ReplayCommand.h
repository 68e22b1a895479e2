#pragma once

#include <string>

namespace zeph::game {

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

} // namespace zeph::game
