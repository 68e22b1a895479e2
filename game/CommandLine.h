#pragma once

#include "engine/core/ProgramOptions.h"
#include "engine/core/files/DataDirectory.h"
#include "game/ReplayCommand.h"

#include <ostream>

namespace zeph::game {

// The game's command line: one row per option in the constructor's table, each storing into a
// field below. A new option is a field and a row.
class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Reads the arguments. True: play with the fields below. False: the program ends with
    // exitCode(), its text written (the usage or the version on `out`, a usage error on `err`).
    bool parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
    // 0 after --help or --version, 2 after a usage error.
    int exitCode() const { return options.exitCode(); }
    // The usage --help prints.
    std::string usage() const { return options.usage(); }

    // Where the game's files are: --data DIR, then the lookup DataDirectory describes.
    DataDirectory data{"zeph"};
    // --record FILE, --replay FILE, --headless, --verify.
    ReplayOptions replay;
    // --daily: play today's daily run; --date DATE: the daily run of DATE instead (YYYY-MM-DD,
    // checked by parse).
    bool daily = false;
    std::string date;
    // --ghost FILE: race the creature of the replay FILE.
    std::string ghostFile;
    // --scores, --verify-scores: print or check the score tables, and end.
    bool printScores = false;
    bool verifyScores = false;

private:
    bool checkGameOptions(std::ostream& err);

    ProgramOptions options;
};

} // namespace zeph::game
