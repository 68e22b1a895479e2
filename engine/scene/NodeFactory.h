#pragma once

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/Node.h"

#include <functional>
#include <json/value.h>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace zeph {

class World;

// Makes a node of one class from its (merged) description. `context` supplies the world and is
// the node's provisional parent while it loads. Returns null when the node could not be made.
using NodeCreator = std::function<Node*(Json::Value& description, Node* context)>;

// Type names (exact, case-sensitive) and their creators; searched by any text, without a copy.
using NodeTypeTable = std::map<std::string, NodeCreator, std::less<>>;

// Adds the pair to `table` unless `name` is in it already (the first registration wins).
void addNodeType(NodeTypeTable& table, std::string name, NodeCreator creator);

// Puts the engine's own node types into `table`, in their fixed order. Defined at the top of
// the engine (engine/BuiltInNodeTypes.cpp), the one file that sees every engine layer, so
// that this layer names no type above it.
void registerEngineNodeTypes(NodeTypeTable& table);

// Process-wide registry from type name to creator. It is built on first use, and building it
// registers the engine's own types first, so they come before any type the game registers
// and hold their names against it, whenever the first use happens (even in another
// translation unit's static initialiser). The game adds its types before loading.
class NodeFactory {
public:
    // Adds the pair unless `name` is registered already (the first registration wins).
    static void registerType(std::string name, NodeCreator creator);
    // The creator registered under `name`, or null.
    static const NodeCreator* find(std::string_view name);

private:
    static NodeTypeTable& registry();
};

// Creates every object element of a "children" array and attaches it to `parent`, each made
// with the parent's world as context. False (with a message) when `children` is not an array.
bool loadChildren(Json::Value& children, Node* parent);

// Resolves "childData" (a file to include or an inline object; the description's own keys win),
// finds the creator by "type" (default "node") and runs it with `context`. The node is not
// attached. Null, with a message, when the include or the type fails, when the creator fails,
// or when the include would repeat a file already being loaded or nest absurdly deep. Null
// also once the load has used up its budget of nodes and file reads (see LoadBudget).
Node* createNode(Node* context, Json::Value description);

// Creates one node from a whole file (its root is the description; "childData" at the root is
// not followed), with `parent` as context, and attaches it to `parent`.
Node* loadNodeFile(Node* parent, const std::string& path);

// The creator of class T: constructs it in the context's world with the context as provisional
// parent, loads it (a false load discards it) and builds its "children". The provisional parent
// is cleared again before the node is returned or deleted, so that a node that never gets
// attached cannot touch the context when it is destroyed.
template <class T> Node* createNodeOfType(Json::Value& description, Node* context) {
    if (context == nullptr) {
        diagnostics() << "Cannot create a node without a context node" << std::endl;
        return nullptr;
    }
    T* node = new T(context->world);
    node->parent = context;
    if (!node->load(description)) {
        node->parent = nullptr;
        delete node;
        return nullptr;
    }
    // One lookup; the member is the caller's to use, as `description` is.
    if (auto* children = const_cast<Json::Value*>(jsonread::member(description, "children"))) {
        if (!loadChildren(*children, node)) {
            diagnostics() << "Failed to make children" << std::endl;
        }
    }
    node->parent = nullptr;
    return node;
}

} // namespace zeph
