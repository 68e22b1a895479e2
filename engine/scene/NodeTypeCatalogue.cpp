#include "engine/scene/NodeTypeCatalogue.h"

#include <algorithm>

namespace zeph {

namespace {

// Descriptions live as long as the process, like the NodeFactory's registry they complement;
// deques keep every element in place, so pointers handed out stay valid.
std::deque<NodeTypeSpec>& types() {
    static std::deque<NodeTypeSpec> all;
    return all;
}

std::deque<KeyGroup>& groups() {
    static std::deque<KeyGroup> all;
    return all;
}

} // namespace

void registerNodeType(NodeTypeSpec type, NodeCreator creator, std::vector<KeyGroup> ownGroups) {
    if (NodeFactory::find(type.name) != nullptr) {
        return;
    }
    NodeFactory::registerType(type.name, std::move(creator));
    for (KeyGroup& group : ownGroups) {
        const bool known = std::any_of(groups().begin(), groups().end(),
                                       [&](const KeyGroup& other) { return other.id == group.id; });
        if (!known) {
            groups().push_back(std::move(group));
        }
    }
    types().push_back(std::move(type));
}

const std::deque<NodeTypeSpec>& describedNodeTypes() {
    return types();
}

const std::deque<KeyGroup>& describedKeyGroups() {
    return groups();
}

} // namespace zeph
