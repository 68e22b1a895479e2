#pragma once

namespace breakout {

// Registers the game's node types ("paddle", "brick", "ball", "rules") with the engine, with
// the keys each reads. The game, its tools and its rules check call it before loading.
void registerBreakoutTypes();

} // namespace breakout
