#pragma once

namespace zeph::game {

// Registers the game's node types with the NodeFactory, in their fixed order: "scrollingbg",
// "player", "object", "animal", "bar", "powerup". Call before loading a scene; a name the
// engine registered already keeps the engine's creator.
void registerGameNodeTypes();

} // namespace zeph::game
