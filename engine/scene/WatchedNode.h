#pragma once

#include "engine/scene/NodeDestroyListener.h"

namespace zeph {

class Node;

// A pointer to a node that it does not own and that becomes null when that node is destroyed,
// so that a node made later at the same address is never taken for it. It registers itself
// with the node's destroy listeners and removes itself again when it points elsewhere or goes
// away. Use it on the thread that creates and deletes the nodes (the logic thread).
class WatchedNode : private NodeDestroyListener {
public:
    // Points at nothing.
    WatchedNode() = default;
    // Points at `node` (may be null).
    explicit WatchedNode(Node* node);
    // Stops watching the node it points at.
    ~WatchedNode() override;
    WatchedNode(const WatchedNode&) = delete;
    WatchedNode& operator=(const WatchedNode&) = delete;

    // Points at `node` (may be null) instead, watching it in place of the one before.
    WatchedNode& operator=(Node* node);
    // The node, or null when there is none or it has been destroyed.
    Node* get() const { return node; }
    // The same, so that it reads and compares as the pointer it holds.
    operator Node*() const { return node; }
    // The node's members; the node must be there.
    Node* operator->() const { return node; }

private:
    void nodeDestroyed(Node* destroyed) override;
    void stopWatching();

    Node* node = nullptr;
};

} // namespace zeph
