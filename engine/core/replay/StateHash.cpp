#include "engine/core/replay/StateHash.h"

#include "engine/core/World.h"
#include "engine/core/replay/ReplayFormat.h"
#include "engine/scene/Node.h"

#include <box2d/box2d.h>

namespace zeph {

namespace {

void hashNode(const Node& node, replay::Fnv64& hash,
              const std::function<void(const Node&, replay::Fnv64&)>& extra) {
    hash.addU32(static_cast<std::uint32_t>(node.getType()));
    const std::uint32_t flags = (node.active ? 1u : 0u) | (node.render ? 2u : 0u) |
                                (node.dead ? 4u : 0u) | (node.flipped ? 8u : 0u);
    hash.addU32(flags);
    if (const b2Body* body = node.body) {
        const b2Vec2 position = body->GetPosition();
        const b2Vec2 velocity = body->GetLinearVelocity();
        hash.addFloat(position.x);
        hash.addFloat(position.y);
        hash.addFloat(body->GetAngle());
        hash.addFloat(velocity.x);
        hash.addFloat(velocity.y);
        hash.addFloat(body->GetAngularVelocity());
        hash.addU32(body->IsEnabled() ? 1u : 0u);
    } else {
        // A node with a body has its transformable placed by the render thread when drawn;
        // one without has it from the logic alone.
        hash.addFloat(node.getPosition().x);
        hash.addFloat(node.getPosition().y);
        hash.addFloat(node.getRotation());
    }
    if (extra) {
        extra(node, hash);
    }
    // Children are only added and removed on the logic thread, which is the caller's.
    for (const Node* child : node.children) {
        hashNode(*child, hash, extra);
    }
}

} // namespace

std::uint64_t hashSceneState(const Node& root,
                             const std::function<void(const Node&, replay::Fnv64&)>& extra) {
    replay::Fnv64 hash;
    hashNode(root, hash, extra);
    if (const auto* world = dynamic_cast<const World*>(&root); world && world->ui) {
        hashNode(*world->ui, hash, extra);
    }
    return hash.value();
}

} // namespace zeph
