#pragma once

#include "engine/core/replay/ReplayFormat.h"
#include "game/Settings.h"

#include <string>

namespace zeph {
class Node;
} // namespace zeph

namespace zeph::game {

class GameApplication;

// The version a replay is stamped with; a replay plays only in the version that recorded it.
extern const char* const kProgramVersion;
// File names of the automatic replays, in the best score's folder.
constexpr const char* kLastReplayFile = "last.replay";
constexpr const char* kBestReplayFile = "best.replay";

// The header of a game recorded now by `application`, from the scene file `levelFile`.
ReplayHeader gameReplayHeader(const GameApplication& application, const std::string& levelFile);
// Why a replay with `header` cannot be played by this program with the files it has now, in
// one line; "" when it can.
std::string replayProblem(const ReplayHeader& header);
// The player's key bindings as a replay keeps them, and back (false when malformed).
std::string encodeKeyBindings(const KeyBindings& keys);
bool decodeKeyBindings(const std::string& text, KeyBindings& keys);

// The hash of the game's state: the scene's (bodies and flags, hashSceneState) with every
// level's score and every player's energy.
std::uint64_t gameStateHash(const Node& root);

} // namespace zeph::game
