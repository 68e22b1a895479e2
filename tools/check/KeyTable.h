#pragma once

#include "engine/scene/NodeTypeKeys.h"

#include <json/value.h>
#include <string>
#include <vector>

namespace zeph {

// The scene format as the tools see it: every key each node type and each sub-object reads,
// with its JSON type, default, unit, meaning and an example, gathered from the descriptions
// registered with the node types (the engine's in engine/BuiltInNodeTypes.cpp, a game's through
// zeph::registerNodeType and zeph::registerSceneType). zeph-check validates files against it and
// the format reference and the JSON Schema are generated from it, so none of them can disagree
// with what the types say they read.
namespace keytable {

// The key descriptions are the engine's (engine/scene/NodeTypeKeys.h): a game describes its
// own node types' keys in the same terms when it registers them.
using zeph::KeyGroup;
using zeph::KeySpec;
using zeph::NodeTypeSpec;
using zeph::Range;
using zeph::ValueKind;

// Every key group, node key groups and sub-objects alike: the engine's, then those the game
// described when it registered its node types and scene types. An engine group's id wins.
std::vector<const KeyGroup*> groups();
const KeyGroup* findGroup(const std::string& id);

// The node types a scene may name in "type": the engine's, then the ones the game registered
// with their keys (zeph::registerNodeType), in registration order.
std::vector<const NodeTypeSpec*> nodeTypes();
const NodeTypeSpec* findNodeType(const std::string& name);

// The keys a scene file's root World may hold: the World's own, and those of every registered
// scene type whose marker key `root` holds.
std::vector<const KeySpec*> worldKeys(const Json::Value& root);
// Root keys that make a file a scene file: the World's own keys other than "size" and
// "children", and the marker keys of the registered scene types.
std::vector<std::string> worldOnlyKeys();

// The shape geometries: "type" of a shape and the group of its own keys.
struct ShapeKind {
    std::string type;
    std::string group;
};
const std::vector<ShapeKind>& shapeKinds();

// The keys a description of `type` may hold, in reading order.
std::vector<const KeySpec*> keysOfNodeType(const NodeTypeSpec& type);

// The strings of an Enum key.
std::vector<std::string> enumValues(const KeySpec& key);

// The names a string "origin" may take.
const std::vector<std::string>& originNames();

// Short name of a kind's JSON type, for messages and the reference ("number", "array [x, y] or
// object {x, y}"...).
std::string kindText(const KeySpec& key);

} // namespace keytable

} // namespace zeph
