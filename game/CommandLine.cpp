#include "game/CommandLine.h"

#include "engine/core/Version.h"

namespace zeph::game {

namespace {

const char* const keys =
    "Keys: W, A, S, D fly; holding an arrow key dashes; P or Escape pauses (Q quits while "
    "paused);\n"
    "M mutes; F11 switches full screen; hold Up and Down together to play again after a game\n"
    "over. A gamepad works too (sticks or d-pad, a face button dashes, Start pauses).\n"
    "Settings: $XDG_CONFIG_HOME/zeph/settings.json; best score:\n"
    "$XDG_DATA_HOME/zeph/best-score.\n";

} // namespace

CommandLine::CommandLine()
    : options("zeph", engineVersion(), "",
              "Plays Zeph: steer a little sky dragon, eat the animals, dodge the rest.") {
    data.addOption(options);
    options.epilogue = data.lookupHelp() + "\n" + keys;
}

bool CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    return options.parse(argc, argv, out, err);
}

} // namespace zeph::game
