#pragma once

#include <json/value.h>

namespace zeph {

class Node;

// Builds `node`'s physics body from a "body" description: the body in the physics world of the
// node's World, one fixture per usable entry of "shapes", and (while the node's parent has a
// body) a joint to the parent for each fixture created. Problems are reported on standard
// error and the offending part is skipped; nothing here may make the physics library abort.
// `placement`, when an object, holds an "angle" and a "position" that take the place of the
// body's own (the node's rotation and position).
void buildBody(Node& node, const Json::Value& body,
               const Json::Value& placement = Json::Value::nullSingleton());

// The node's own rotation and position, already looked up in its description (null when
// absent); present ones take the place of the body's "angle" and "position".
struct BodyPlacement {
    const Json::Value* angle = nullptr;
    const Json::Value* position = nullptr;
};
// buildBody with the placement given by its values.
void buildBody(Node& node, const Json::Value& body, const BodyPlacement& placement);

} // namespace zeph
