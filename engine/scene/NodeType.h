#pragma once

#include <cstdint>

namespace zeph {

// One-byte class code returned by Node::getType. Game code relies on the order:
// values from Player upwards are game actors, Player itself is the creature.
enum class NodeType : std::uint8_t {
    Node = 0,
    Sprite = 1,
    World = 2,
    Button = 3,
    ParticleSystem = 4,
    Text = 5,
    Player = 6,
    Object = 7,
    Animal = 8,
};

} // namespace zeph
