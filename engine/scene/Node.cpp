#include "engine/scene/Node.h"

#include "engine/core/World.h"
#include "engine/scene/BodyBuilder.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeDestroyListener.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PresentKeys.h"
#include "engine/scene/Units.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <json/value.h>
#include <new>
#include <ostream>
#include <typeinfo>

namespace zeph {

namespace {
// Whether `body` and `scale` are, bit for bit, what `synced` (a Node::SyncedBodyState) holds:
// the same bits stage the same values, and a pair of floats compares as one integer. Inline,
// as the tick asks it of every node with a body.
template <class SyncedState>
inline bool sameBits(const b2Body& body, float scale, const SyncedState& synced) {
    static_assert(sizeof(synced.position) == sizeof(b2Vec2), "pairs compare as b2Vec2");
    const float angle = body.GetAngle();
    const float angularVelocity = body.GetAngularVelocity();
    return std::memcmp(&body.GetPosition(), &synced.position, sizeof(b2Vec2)) == 0 &&
           std::memcmp(&angle, &synced.angle, sizeof angle) == 0 &&
           std::memcmp(&body.GetLinearVelocity(), &synced.velocity, sizeof(b2Vec2)) == 0 &&
           std::memcmp(&angularVelocity, &synced.angularVelocity, sizeof(float)) == 0 &&
           std::memcmp(&scale, &synced.scale, sizeof scale) == 0;
}
} // namespace

Node::Node(World* world) : world(world) {}

void* Node::operator new(std::size_t size, std::align_val_t alignment) {
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Room for the block's own address just before the node, and for the alignment.
    const std::size_t extra = sizeof(void*) + align - 1;
    void* block = size <= SIZE_MAX - extra ? std::malloc(size + extra) : nullptr;
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
    void** node = reinterpret_cast<void**>((start + align - 1) & ~(align - 1));
    node[-1] = block;
    return node;
}

void Node::operator delete(void* node, std::align_val_t) noexcept {
    if (node != nullptr) {
        std::free(static_cast<void**>(node)[-1]);
    }
}

Node::~Node() {
    for (auto it = destroyListeners.begin(); it != destroyListeners.end();) {
        NodeDestroyListener* listener = *it++;
        listener->nodeDestroyed(this);
    }
    destroyBody();
    detachFromParent();
    while (!children.empty()) {
        delete children.front();
    }
}

void Node::destroyBody() {
    if (body != nullptr && world != nullptr && world->physics != nullptr) {
        world->physics->DestroyBody(body);
    }
    body = nullptr;
    joint = nullptr;
}

void Node::detachFromParent() {
    if (parent == nullptr) {
        return;
    }
    auto& siblings = parent->children;
    // The update loop that deletes a dead node hands over the node's link; anyone else's
    // deletion searches the list.
    auto found = linkInParent != nullptr && **linkInParent == this
                     ? *linkInParent
                     : std::find(siblings.begin(), siblings.end(), this);
    linkInParent = nullptr;
    if (found != siblings.end()) {
        siblings.erase(found);
        parent->childRemoved(this);
    }
    parent = nullptr;
}

void Node::update(sf::Time dt) {
    // The fields a tick reads, from `active` to the first link of `children`, share one cache
    // line (see Node.h). Checked here, inside a member, where the private ones can be named.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(alignof(Node) >= 64 && offsetof(Node, active) % 64 == 0,
                  "the tick's fields must start a cache line");
    static_assert(offsetof(Node, children) + sizeof(void*) <= offsetof(Node, active) + 64,
                  "the tick's fields, up to the first link of children, must fit one cache line");
    static_assert(offsetof(Node, dead) < offsetof(Node, selfUpdate) &&
                      offsetof(Node, selfUpdate) < offsetof(Node, lifetime) &&
                      offsetof(Node, lifetime) < offsetof(Node, body) &&
                      offsetof(Node, body) < offsetof(Node, world) &&
                      offsetof(Node, world) < offsetof(Node, syncedState) &&
                      offsetof(Node, syncedState) < offsetof(Node, children),
                  "the tick's fields lie in the order Node.h declares them");
#pragma GCC diagnostic pop
    const float seconds = dt.asSeconds();
    if (updateOwn(dt, seconds, nullptr)) {
        updateChildren(dt, seconds);
    }
}

inline bool Node::updateOwn(sf::Time dt, float seconds, const ChildLink* link) {
    if (dead) {
        deleteDuringUpdate(link);
        return false;
    }
    if (!active) {
        return false;
    }
    if (body != nullptr && (!synced || !sameBits(*body, world->pixelToMeter, syncedState))) {
        syncFromBody();
    }
    // An endless lifetime stays endless (the tick is never endless); not writing it keeps
    // the node's line clean.
    if (lifetime != std::numeric_limits<float>::infinity()) {
        lifetime -= seconds;
        if (lifetime < 0) {
            dead = true;
            return false;
        }
    }
    if (callsUpdateSelf()) {
        updateSelf(dt);
    }
    return true;
}

void Node::updateChildren(sf::Time dt, float seconds) {
    for (auto it = children.begin(); it != children.end();) {
        const ChildLink link = it++;
        Node* child = *link;
        if (it != children.end()) {
            prefetchChild(it, children.end());
        }
        // A child without children ends here, without a call of its own.
        if (child->updateOwn(dt, seconds, &link) && !child->children.empty()) {
            child->updateChildren(dt, seconds);
        }
    }
}

// Children lie wherever the heap put them, and a long list of them is mostly waiting for
// memory: while one child is updated, the next child's tick fields and the entry after it are
// fetched. `next` itself was fetched one child earlier.
inline void Node::prefetchChild(ChildLink next, ChildLink end) {
    __builtin_prefetch(&(*next)->active);
    const ChildLink after = std::next(next);
    if (after != end) {
        __builtin_prefetch(&*after);
    }
}

void Node::deleteDuringUpdate(const ChildLink* link) {
    if (parent != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(parent->childrenMutex);
        // Only this node's own unlinking erases its link, so the link stays valid through the
        // destruction steps that come before it.
        linkInParent = link;
        delete this;
    } else {
        delete this;
    }
}

inline bool Node::callsUpdateSelf() {
    if (selfUpdate == SelfUpdate::Undecided) {
        // Only a plain Node is known to do nothing in updateSelf; a subclass may override it.
        selfUpdate = typeid(*this) == typeid(Node) ? SelfUpdate::Skip : SelfUpdate::Call;
    }
    return selfUpdate == SelfUpdate::Call;
}

void Node::draw(sf::RenderTarget& target, sf::RenderStates states, float frameTime) {
    std::lock_guard<std::recursive_mutex> lock(childrenMutex);
    if (!active) {
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> transformLock(transformMutex);
        if (body != nullptr) {
            applyBodyTransform();
            states = sf::RenderStates::Default;
        }
        states.transform *= getTransform();
    }
    if (render) {
        drawSelf(target, states, frameTime);
    }
    // Children that draw nothing but a quad share draw calls; every other draw is preceded
    // by the pending quads, so the order on screen stays the list order.
    for (Node* child : children) {
        if (!child->drawInto(childBatch, target, states, frameTime)) {
            childBatch.flush(target);
            child->draw(target, states, frameTime);
        }
    }
    childBatch.flush(target);
    drawAfterChildren(target, states, frameTime);
}

bool Node::load(Json::Value& json) {
    using namespace jsonread;
    // One pass over the members; absent keys keep their defaults.
    const PresentKeys keys(json);
    const Json::Value* value = keys.find("opaque");
    opaque = value ? asBool(*value, "opaque", true) : true;
    if (const Json::Value* sizeValue = keys.find("size")) {
        size = readFoundPoint(sizeValue, "size").value_or(size);
    }
    constexpr float forever = std::numeric_limits<float>::infinity();
    value = keys.find("despawn");
    lifetime = value ? asFloat(*value, "despawn", forever) : forever;
    value = keys.find("render");
    render = value ? asBool(*value, "render", true) : true;
    value = keys.find("active");
    active = value ? asBool(*value, "active", true) : true;
    value = keys.find("flipped");
    flipped = value ? asBool(*value, "flipped", false) : false;
    if ((value = keys.find("identifier")) != nullptr) {
        identifier = asString(*value, "identifier", "");
    } else {
        identifier.clear();
    }
    if (const Json::Value* origin = keys.find("origin")) {
        loadOrigin(*origin);
    }

    const Json::Value* bodyValue = keys.find("body");
    if (bodyValue != nullptr && !bodyValue->isObject()) {
        reportWrongType("body", "an object");
        bodyValue = nullptr;
    }
    const Json::Value* rotation = keys.find("rotation");
    const Json::Value* position = keys.find("position");
    if (bodyValue == nullptr) {
        setRotation(rotation ? asFloat(*rotation, "rotation", 0.f) : 0.f);
        if (position != nullptr && isPoint(*position)) {
            sf::Transformable::setPosition(readPoint(*position, "position"));
        } else if (position != nullptr) {
            reportWrongType("position", "an array or object");
        }
        return true;
    }
    // The node's own rotation and position take the place of the body's.
    buildBody(*this, *bodyValue, BodyPlacement{rotation, position});
    return true;
}

void Node::loadOrigin(const Json::Value& origin) {
    if (jsonread::isPoint(origin)) {
        setOrigin(jsonread::readPoint(origin, "origin", size * 0.5f));
        return;
    }
    // Any other value is read as text; only the eight alignment names pick anything but the
    // centre.
    originAlignment = originAlignmentFromName(origin.isString() ? origin.asString() : "");
    const OriginPoint aligned =
        alignedOrigin(originAlignment, size.x, size.y, {getOrigin().x, getOrigin().y});
    setOrigin(aligned.x, aligned.y);
}

NodeType Node::getType() const {
    return NodeType::Node;
}

void Node::setSize(float width, float height) {
    const OriginPoint aligned =
        alignedOrigin(originAlignment, width, height, {getOrigin().x, getOrigin().y});
    setOrigin(aligned.x, aligned.y);
    size = {width, height};
}

void Node::setFlipped(bool newFlipped) {
    flipped = newFlipped;
}

void Node::updateSelf(sf::Time) {}

void Node::drawSelf(sf::RenderTarget&, sf::RenderStates, float) {}

void Node::drawAfterChildren(sf::RenderTarget&, sf::RenderStates, float) {}

bool Node::drawInto(SpriteBatch&, sf::RenderTarget&, const sf::RenderStates&, float) {
    return false;
}

void Node::childRemoved(Node*) {}

void Node::addChild(Node* child) {
    {
        std::lock_guard<std::recursive_mutex> lock(childrenMutex);
        children.push_back(child);
    }
    child->parent = this;
    child->setWorld(world);
}

void Node::setWorld(World* newWorld) {
    world = newWorld;
    for (Node* child : children) {
        child->setWorld(newWorld);
    }
}

Node* Node::findChild(const std::string& wanted) {
    for (Node* child : children) {
        if (child->identifier == wanted) {
            return child;
        }
    }
    return nullptr;
}

sf::Transform Node::getGlobalTransform() {
    sf::Transform own;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        if (body != nullptr) {
            // The logic's own state: the body. The position and rotation of the transformable
            // are the render thread's copy, set when it draws, so reading them here would make
            // the result depend on how far drawing has come.
            sf::Transformable placed(*this);
            placed.setPosition(metresToPixels(body->GetPosition(), world->pixelToMeter));
            placed.setRotation(radiansToDegrees(body->GetAngle()));
            own = placed.getTransform();
        } else {
            own = getTransform();
        }
    }
    if (parent == nullptr) {
        return own;
    }
    return parent->getGlobalTransform() * own;
}

sf::Transform Node::getDrawnGlobalTransform() {
    sf::Transform own;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        own = getTransform();
    }
    if (parent == nullptr) {
        return own;
    }
    return parent->getDrawnGlobalTransform() * own;
}

sf::Vector2f Node::getWorldPosition() {
    if (body != nullptr) {
        return metresToPixels(body->GetPosition(), world->pixelToMeter);
    }
    if (parent != nullptr && parent->body != nullptr) {
        const sf::Vector2f parentPosition =
            metresToPixels(parent->body->GetPosition(), world->pixelToMeter);
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        return parentPosition + getPosition();
    }
    sf::Vector2f origin;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        origin = getOrigin();
    }
    return getGlobalTransform().transformPoint(origin);
}

void Node::setPosition(float x, float y) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    if (body != nullptr) {
        const b2Vec2 metres = pixelsToMetres({x, y}, world->pixelToMeter);
        // A finite position in pixels may lie beyond any float in metres, or beyond what the
        // physics library handles; the body then stays where it is.
        if (!withinPhysicsExtent(metres)) {
            diagnostics() << "Position (" << x << ", " << y
                          << ") is beyond the physics world's reach, body not moved" << std::endl;
            return;
        }
        body->SetTransform(metres, body->GetAngle());
    } else {
        sf::Transformable::setPosition(x, y);
    }
}

Node::SyncedBodyState Node::readBodyState() const {
    const b2Vec2& position = body->GetPosition();
    const b2Vec2& velocity = body->GetLinearVelocity();
    return {{position.x, position.y},
            {velocity.x, velocity.y},
            body->GetAngle(),
            body->GetAngularVelocity(),
            world->pixelToMeter};
}

void Node::syncFromBody() {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    syncedState = readBodyState();
    synced = true;
    const float scale = world->pixelToMeter;
    bodyRotation = radiansToDegrees(body->GetAngle());
    bodyAngularVelocity = radiansToDegrees(body->GetAngularVelocity());
    bodyPosition = metresToPixels(body->GetPosition(), scale);
    bodyVelocity = metresToPixels(body->GetLinearVelocity(), scale);
}

void Node::applyBodyTransform() {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    setRotation(bodyRotation);
    sf::Transformable::setPosition(bodyPosition);
}

void Node::setSourceFile(std::string path) {
    sourceFile = std::move(path);
}

} // namespace zeph
