#include "engine/scene/WatchedNode.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace zeph;

namespace {

// How many of `node`'s destroy listeners there are.
std::size_t listenerCount(const Node& node) {
    return node.destroyListeners.size();
}

TEST(WatchedNodeTest, BecomesNullWhenItsNodeIsDestroyed) {
    auto node = std::make_unique<Node>(nullptr);
    WatchedNode watched(node.get());
    EXPECT_EQ(watched.get(), node.get());
    EXPECT_EQ(listenerCount(*node), 1u);
    node.reset();
    EXPECT_EQ(watched.get(), nullptr);
    EXPECT_TRUE(watched == nullptr);
}

TEST(WatchedNodeTest, BecomesNullWhenItsNodeGoesWithItsParent) {
    auto parent = std::make_unique<Node>(nullptr);
    auto* child = new Node(nullptr);
    parent->addChild(child);
    WatchedNode watched;
    watched = child;
    parent.reset();
    EXPECT_EQ(watched.get(), nullptr);
}

TEST(WatchedNodeTest, PointedElsewhereItStopsWatchingTheNodeBefore) {
    Node first(nullptr);
    auto second = std::make_unique<Node>(nullptr);
    WatchedNode watched(&first);
    watched = second.get();
    EXPECT_EQ(listenerCount(first), 0u);
    EXPECT_EQ(listenerCount(*second), 1u);
    // The same node again is watched once.
    watched = second.get();
    EXPECT_EQ(listenerCount(*second), 1u);
    watched = nullptr;
    EXPECT_EQ(listenerCount(*second), 0u);
    EXPECT_EQ(watched.get(), nullptr);
    // Destroying a node it no longer points at leaves it alone.
    watched = &first;
    second.reset();
    EXPECT_EQ(watched.get(), &first);
}

TEST(WatchedNodeTest, GoingAwayFirstLeavesTheNodeNothingToCall) {
    auto node = std::make_unique<Node>(nullptr);
    {
        WatchedNode watched(node.get());
        WatchedNode alsoWatching(node.get());
        EXPECT_EQ(listenerCount(*node), 2u);
    }
    EXPECT_EQ(listenerCount(*node), 0u);
    // Destroying the node now calls no listener that is gone (the sanitizer builds see one).
    node.reset();
}

TEST(WatchedNodeTest, ReadsAsThePointerItHolds) {
    Node node(nullptr);
    node.sourceFile = "a.json";
    WatchedNode watched(&node);
    const Node* asPointer = watched;
    EXPECT_EQ(asPointer, &node);
    EXPECT_EQ(watched->sourceFile, "a.json");
    EXPECT_TRUE(watched == &node);
    EXPECT_FALSE(watched == nullptr);
}

} // namespace
