#pragma once

#include <cstdint>
#include <functional>

namespace zeph {

class Node;
namespace replay {
class Fnv64;
} // namespace replay

// A hash of a scene's state, for telling whether two runs of the same recording agree: for
// every node of the tree (the World's "ui" overlay included), in tree order, its type, its
// flags (active, render, dead, flipped), and its body's position, angle, velocity and angular
// velocity, or, for a node without a body, its position and rotation, bit for bit. `extra`, when
// given, adds what a game keeps in its own nodes (a score, an energy). Logic thread, between ticks.
std::uint64_t hashSceneState(const Node& root,
                             const std::function<void(const Node&, replay::Fnv64&)>& extra = {});

} // namespace zeph
