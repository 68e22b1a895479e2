#pragma once

// Registering a game's own node type in one call: the creator goes to the NodeFactory and the
// description of the keys it reads to the catalogue that the scene checker (zeph-check), the
// generated format reference and schema, and the scene viewer (zeph-view) read. A World subclass
// a game roots its scenes in is registered alongside (engine/core/SceneTypes.h).

#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeTypeKeys.h"

#include <deque>
#include <string>
#include <vector>

namespace zeph {

/// Registers `creator` under `type.name` with the NodeFactory and records `type` and the key
/// groups it defines (`ownGroups`, referred to by id from `type.groups`) in the catalogue.
/// Logic thread, before loading. As with NodeFactory::registerType, the first registration of a
/// name wins: a name registered already (an engine type's, or a second call) keeps its creator
/// and description, and the call changes nothing. A group whose id is described already keeps
/// its first keys.
void registerNodeType(NodeTypeSpec type, NodeCreator creator, std::vector<KeyGroup> ownGroups = {});

/// The same for class `T`, made by createNodeOfType.
template <class T> void registerNodeType(NodeTypeSpec type, std::vector<KeyGroup> ownGroups = {}) {
    registerNodeType(std::move(type), &createNodeOfType<T>, std::move(ownGroups));
}

/// The engine's own node types, described in the same terms, in the order of the format
/// reference; they are not in describedNodeTypes. Defined beside their creators at the top of
/// the engine (engine/BuiltInNodeTypes.cpp), as registerEngineNodeTypes is. Built on first use
/// and never changed.
const std::vector<NodeTypeSpec>& engineNodeTypes();
/// The key groups the engine's node types and its World read: node keys and sub-objects alike.
const std::vector<KeyGroup>& engineKeyGroups();

/// The node types described through registerNodeType, in registration order. Elements stay
/// where they are while more are registered.
const std::deque<NodeTypeSpec>& describedNodeTypes();
/// The key groups they defined, in registration order; elements stay where they are.
const std::deque<KeyGroup>& describedKeyGroups();

} // namespace zeph
