#pragma once

namespace zeph {

class Node;

// Told when a node it watches is destroyed, so that non-owning pointers can be dropped.
class NodeDestroyListener {
public:
    virtual ~NodeDestroyListener() = default;
    // `node` is being destroyed; drop every pointer to it.
    virtual void nodeDestroyed(Node* node) = 0;
};

} // namespace zeph
