#pragma once

#include "engine/scene/Node.h"

#include <map>
#include <string>
#include <vector>

namespace zeph {

// What happened to a group of recording nodes, in order. Names are kept here rather than in
// the nodes so that they can still be looked up while a node is half destroyed.
struct Journal {
    std::vector<std::string> lines;
    std::map<const Node*, std::string> names;
    std::string nameOf(const Node* node) const {
        auto found = names.find(node);
        return found == names.end() ? "?" : found->second;
    }
};

// A node that writes its updates, draws and destruction into a journal.
class RecordingNode : public Node {
public:
    RecordingNode(World* world, const std::string& name, Journal* journal)
        : Node(world), journal(journal) {
        journal->names[this] = name;
    }
    ~RecordingNode() override { journal->lines.push_back("~" + name()); }

    std::string name() const { return journal->nameOf(this); }
    void updateSelf(sf::Time) override { journal->lines.push_back("update " + name()); }
    void drawSelf(sf::RenderTarget&, sf::RenderStates states, float) override {
        journal->lines.push_back("draw " + name());
        lastDrawTransform = states.transform;
    }
    void drawAfterChildren(sf::RenderTarget&, sf::RenderStates, float) override {
        journal->lines.push_back("after " + name());
    }
    void childRemoved(Node* child) override {
        journal->lines.push_back("removed " + journal->nameOf(child) + " from " + name() + ", " +
                                 std::to_string(children.size()) + " left");
    }

    Journal* journal;
    sf::Transform lastDrawTransform;
};

} // namespace zeph
