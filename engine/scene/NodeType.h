#pragma once

#include <cstdint>

namespace zeph {

// One-byte class code returned by Node::getType. The engine's own types have the codes below;
// the codes from kFirstGameNodeType to 255 are a game's to give its own node types, without
// editing the engine: `constexpr NodeType kPaddle = gameNodeType<0>();`. Any code in that range
// converts to a NodeType (the enumeration's type is one byte).
enum class NodeType : std::uint8_t {
    Node = 0,
    Sprite = 1,
    World = 2,
    Button = 3,
    ParticleSystem = 4,
    Text = 5,
};

// The first code free for a game's node types.
inline constexpr std::uint8_t kFirstGameNodeType = 6;
// The game's node type code `N` places after the engine's: kFirstGameNodeType + N; a code
// beyond 255 does not compile.
template <unsigned N> constexpr NodeType gameNodeType() {
    static_assert(N <= 255u - kFirstGameNodeType, "a game's node type code is at most 255");
    return static_cast<NodeType>(kFirstGameNodeType + N);
}

} // namespace zeph
