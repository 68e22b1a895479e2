#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

namespace zeph {

class Node;

// The node a physics body belongs to: the one whose description built it, which the body
// keeps in its user data (the physics library hands out user data only from non-constant
// bodies). Null for a body no node made (built straight through the physics
// library) and for a null body or fixture. Any thread that may read the body.
inline Node* nodeOf(b2Body* body) {
    return body != nullptr ? reinterpret_cast<Node*>(body->GetUserData().pointer) : nullptr;
}

// The node of the body `fixture` is attached to.
inline Node* nodeOf(b2Fixture* fixture) {
    return fixture != nullptr ? nodeOf(fixture->GetBody()) : nullptr;
}

// The node of the body `fixture` is attached to.
inline Node* nodeOf(b2Fixture& fixture) {
    return nodeOf(fixture.GetBody());
}

} // namespace zeph
