#pragma once

namespace zeph::game {

// Registers the game's node types, in their fixed order: "scrollingbg", "player", "object",
// "animal", "bar", "powerup", each with its creator and the keys it reads
// (zeph::registerNodeType); and the Level as the scene root of files that hold an "objects"
// table (zeph::registerSceneType). Call before loading a scene; a name the engine registered
// already keeps the engine's creator. The game, its tests and its zeph-check and zeph-view call
// it.
void registerGameNodeTypes();

} // namespace zeph::game
