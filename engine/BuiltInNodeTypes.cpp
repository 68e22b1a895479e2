// The engine's own node types, registered from the top of the engine: this is the one file
// that may include every engine layer (scene, nodes, core, editor), so the lower layers never
// name a type above them. NodeFactory's registry calls registerEngineNodeTypes when it is
// first built; see NodeFactory.h.

#include "engine/editor/ObjectPlacer.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/LightNode.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeFactory.h"

namespace zeph {

void registerEngineNodeTypes(NodeTypeTable& table) {
    // The order is fixed: a new engine type takes its place in this list, not at its end.
    addNodeType(table, "node", &createNodeOfType<Node>);
    addNodeType(table, "sprite", &createNodeOfType<SpriteNode>);
    addNodeType(table, "light", &createNodeOfType<LightNode>);
    addNodeType(table, "text", &createNodeOfType<TextNode>);
    addNodeType(table, "button", &createNodeOfType<ButtonNode>);
    addNodeType(table, "objectPlacer", &createNodeOfType<ObjectPlacer>);
    addNodeType(table, "particlesystem", &createNodeOfType<ParticleSystem>);
}

} // namespace zeph
