/*
 * Builds the table of options, lets it fill the public fields, then refuses combinations that make
 * no sense together. parse first handles the arguments one by one, then the replay rules, and
 * leaves the rest to checkGameOptions. The first broken rule ends the checks, so a user sees one
 * message at a time. The fields are meant to be read only after parse has returned true.
 */
#include "game/CommandLine.h"

#include "engine/core/Version.h"
#include "game/DailyRun.h"

namespace zeph::game {

namespace {

// Adjacent literals are joined with nothing between them, so each printed line needs its own
// newline at the end. The keys and paths are plain text here and have to follow any change made
// where they are used.
const char* const keys =
    "Keys: W, A, S, D fly; holding an arrow key dashes; P or Escape pauses (Q quits while "
    "paused);\n"
    "M mutes; F11 switches full screen; hold Up and Down together to play again after a game\n"
    "over; R then watches the game again (Escape leaves it). A gamepad works too (sticks or\n"
    "d-pad, a face button dashes, Start pauses).\n"
    "Daily run: every player gets the same sky on the same day (UTC); T on the game over\n"
    "panel starts today's run (and goes back to the normal game from it). It keeps its own\n"
    "best score and score table, and shows \"Daily\" with its date.\n"
    "Ghost: the best run so far of the kind played is raced as a translucent creature;\n"
    "\"ghost\": false in the settings turns it off; --ghost FILE races any replay of the level.\n"
    "Score tables: the ten best games of each kind, each with its date, length and replay,\n"
    "in $XDG_DATA_HOME/zeph/scores/; --verify-scores replays every game and marks any whose\n"
    "replay does not reach its score (exit code 3 when one is marked).\n"
    "Settings: $XDG_CONFIG_HOME/zeph/settings.json; best score:\n"
    "$XDG_DATA_HOME/zeph/best-score.\n";

} // namespace

// Each row is tied to the field that parse fills later, which is why the class can't be copied: a
// copy's rows would still lead to the first object's fields. The options member is declared last,
// so all those fields exist before it is built.
CommandLine::CommandLine()
    : options("zeph", engineVersion(), "",
              "Plays Zeph: steer a little sky dragon, eat the animals, dodge the rest.") {
    data.addOption(options);
    options.addValue("--record", "FILE", "record everything played to FILE", replay.recordFile);
    options.addValue("--replay", "FILE", "play the recording FILE instead of a new game",
                     replay.replayFile);
    options.addSwitch("--headless", "with --replay: without a window, as fast as possible",
                      replay.headless);
    options.addSwitch("--verify", "with --replay: check the state hashes the recording holds",
                      replay.verify);
    options.addSwitch("--daily", "play today's daily run (the same sky for everyone, UTC)", daily);
    options.addValue("--date", "DATE", "with --daily: the daily run of DATE (YYYY-MM-DD)", date);
    options.addValue("--ghost", "FILE", "race the creature of the replay FILE as a ghost",
                     ghostFile);
    options.addSwitch("--scores", "print the score tables", printScores);
    options.addSwitch("--verify-scores", "check every game of the score tables by its replay",
                      verifyScores);
    options.epilogue = data.lookupHelp() + "\n" + keys;
}

// A false result covers --help and --version as well as errors; exitCode tells them apart.
bool CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (!options.parse(argc, argv, out, err)) {
        return false;
    }
    // Both switches only change how a recording is played, so either one without a file is
    // refused.
    if ((replay.headless || replay.verify) && replay.replayFile.empty()) {
        return options.fail(err, "options '--headless' and '--verify' go with '--replay FILE'");
    }
    if (!replay.recordFile.empty() && !replay.replayFile.empty()) {
        return options.fail(err, "options '--record' and '--replay' cannot be used together");
    }
    return checkGameOptions(err);
}

bool CommandLine::checkGameOptions(std::ostream& err) {
    // This runs before the later rules, so they needn't mention --date: wherever it is given,
    // --daily is given too.
    if (!date.empty() && !daily) {
        return options.fail(err, "option '--date' goes with '--daily'");
    }
    // The calendar is checked as well as the shape, so "2023-02-29" is refused. Only the text is
    // kept; the parsed day is dropped here.
    if (!date.empty() && !UtcDate::parse(date)) {
        return options.fail(err, "option '--date' wants a day as YYYY-MM-DD, not '" + date + "'");
    }
    if (printScores && verifyScores) {
        return options.fail(err,
                            "options '--scores' and '--verify-scores' cannot be used together");
    }
    const bool tables = printScores || verifyScores;
    // --headless and --verify are missing from this list because parse has already tied them to
    // --replay, which the next test covers.
    const bool playing = daily || !ghostFile.empty() || !replay.recordFile.empty();
    if (tables && (playing || !replay.replayFile.empty())) {
        return options.fail(err, "options '--scores' and '--verify-scores' go alone");
    }
    // A recording can't be combined with a choice of day or a ghost. --record is not refused with
    // either, so a daily run raced against a ghost can be recorded.
    if (!replay.replayFile.empty() && (daily || !ghostFile.empty())) {
        return options.fail(err, "options '--daily' and '--ghost' cannot be used with '--replay'");
    }
    return true;
}

} // namespace zeph::game
