#include "game/CommandLine.h"

#include "engine/core/Version.h"

namespace zeph::game {

namespace {

const char* const keys =
    "Keys: W, A, S, D fly; holding an arrow key dashes; P or Escape pauses (Q quits while "
    "paused);\n"
    "M mutes; F11 switches full screen; hold Up and Down together to play again after a game\n"
    "over; R then watches the game again (Escape leaves it). A gamepad works too (sticks or\n"
    "d-pad, a face button dashes, Start pauses).\n"
    "Settings: $XDG_CONFIG_HOME/zeph/settings.json; best score:\n"
    "$XDG_DATA_HOME/zeph/best-score.\n";

} // namespace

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
    options.epilogue = data.lookupHelp() + "\n" + keys;
}

bool CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (!options.parse(argc, argv, out, err)) {
        return false;
    }
    if ((replay.headless || replay.verify) && replay.replayFile.empty()) {
        return options.fail(err, "options '--headless' and '--verify' go with '--replay FILE'");
    }
    if (!replay.recordFile.empty() && !replay.replayFile.empty()) {
        return options.fail(err, "options '--record' and '--replay' cannot be used together");
    }
    return true;
}

} // namespace zeph::game
