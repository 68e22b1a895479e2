/*
 * Keeps pointer and registration in step: while `node` is set, this object is in that node's
 * destroyListeners. Both change together, in assignment, destruction or when the node goes.
 */
#include "engine/scene/WatchedNode.h"

#include "engine/scene/Node.h"

namespace zeph {

WatchedNode::WatchedNode(Node* node) {
    *this = node;
}

WatchedNode::~WatchedNode() {
    stopWatching();
}

WatchedNode& WatchedNode::operator=(Node* newNode) {
    if (newNode == node) {
        return *this;
    }
    // Must come before `node` changes, as it unregisters from the node still held.
    stopWatching();
    node = newNode;
    if (node != nullptr) {
        node->destroyListeners.push_back(this);
    }
    return *this;
}

void WatchedNode::nodeDestroyed(Node* destroyed) {
    // The node's list of listeners goes with it: nothing to remove.
    if (node == destroyed) {
        node = nullptr;
    }
}

void WatchedNode::stopWatching() {
    if (node != nullptr) {
        node->destroyListeners.remove(this);
        node = nullptr;
    }
}

} // namespace zeph
