#pragma once

#include "engine/scene/NodeType.h"

namespace zeph::game {

// The codes getType returns for the game's own node types, after the engine's. Code relies on
// their order: codes from Player upwards are game actors, Player itself is the creature.
namespace GameNodeType {
inline constexpr NodeType Player = gameNodeType<0>(); // 6
inline constexpr NodeType Object = gameNodeType<1>(); // 7
inline constexpr NodeType Animal = gameNodeType<2>(); // 8
} // namespace GameNodeType

} // namespace zeph::game
