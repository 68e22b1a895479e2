#pragma once

#include <json/value.h>

namespace zeph {

class Node;

// The node's own rotation and position, already looked up in its description (null when
// absent); present ones take the place of the body's "angle" and "position".
struct BodyPlacement {
    const Json::Value* angle = nullptr;
    const Json::Value* position = nullptr;
};

// Builds `node`'s physics body from a "body" description: the body in the physics world of the
// node's World, one fixture per usable entry of "shapes", and (while the node's parent has a
// body) a joint to the parent for each fixture created. Problems are reported on standard
// error and the offending part is skipped; nothing here may make the physics library abort.
// `placement` gives the node's own rotation and position, which take the place of the body's.
void buildBody(Node& node, const Json::Value& body, const BodyPlacement& placement);

} // namespace zeph
