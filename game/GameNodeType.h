#pragma once

#include "engine/scene/NodeType.h"

namespace zeph::game {

// The codes getType returns for the game's own node types, after the engine's. The dash relies
// on their order (codes above Player's are its targets); DashQuery.cpp checks that order at
// compile time, so a new or renumbered code that breaks it does not build.
namespace GameNodeType {
inline constexpr NodeType Player = gameNodeType<0>(); // 6
inline constexpr NodeType Object = gameNodeType<1>(); // 7
inline constexpr NodeType Animal = gameNodeType<2>(); // 8
} // namespace GameNodeType

} // namespace zeph::game
