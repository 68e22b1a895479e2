// Nodes come from Node's own allocation functions: each lies on the alignment its class asks
// for, whatever its size, and is given back whole (the sanitizer build checks the frees).
#include "engine/core/World.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zeph;

namespace {

struct LargeNode : Node {
    using Node::Node;
    char payload[3000] = {};
};

struct WideNode : Node {
    using Node::Node;
    alignas(256) char line[256] = {};
};

template <class T> bool alignedTo(const T* object, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(object) % alignment == 0;
}

TEST(NodeAllocation, EveryNodeLiesOnItsAlignmentAndIsFreedWhole) {
    World world(nullptr);
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < 50; ++i) {
        nodes.emplace_back(new Node(&world));
        nodes.emplace_back(new LargeNode(&world));
        nodes.emplace_back(new WideNode(&world));
    }
    for (const auto& node : nodes) {
        EXPECT_TRUE(alignedTo(node.get(), alignof(Node)));
        EXPECT_TRUE(alignedTo(&node->active, 64));
        if (auto* wide = dynamic_cast<WideNode*>(node.get())) {
            EXPECT_TRUE(alignedTo(wide, 256));
            EXPECT_TRUE(alignedTo(wide->line, 256));
        }
    }
    // Every byte of each node is its own: writing them all must not reach another's.
    for (const auto& node : nodes) {
        if (auto* large = dynamic_cast<LargeNode*>(node.get())) {
            std::fill(std::begin(large->payload), std::end(large->payload), char(7));
        }
    }
    // Deleted through a base pointer, in an order unlike the allocation's.
    for (std::size_t i = 0; i < nodes.size(); i += 2) {
        nodes[i].reset();
    }
    nodes.clear();
}

} // namespace
