#pragma once

#include "engine/scene/NodeType.h"
#include "engine/scene/OriginAlignment.h"
#include "engine/scene/SpriteBatch.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <atomic>
#include <cstddef>
#include <limits>
#include <list>
#include <mutex>
#include <string>

namespace Json {
class Value;
}
class b2Body;
class b2Joint;

namespace zeph {
class NodeDestroyListener;
class World;

// Base of every scene element: a transform, owned children, an optional physics body and
// the flags read from the scene description.
//
// Threads: the logic thread updates the tree and makes every structural change; the render
// thread draws it. `childrenMutex` is held by the render thread for the whole drawing of a
// node's subtree and by the logic thread while the child list changes; `transformMutex`
// guards the staged body transform and every write of the position. Locks are taken from
// the root downwards, and a node's childrenMutex before its transformMutex.
class Node : public sf::Transformable {
public:
    // ----- Life cycle

    // The node belongs to `world` (for a World, itself). It is created on the logic thread.
    explicit Node(World* world);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Tells the destroy listeners, destroys the body, leaves the parent's list and deletes
    // the children. Logic thread; game code sets `dead` instead of deleting a node.
    virtual ~Node();

    // Nodes are aligned to a cache line (see `active`). The C library's aligned allocation
    // costs several times a plain one, and scenes make and delete nodes by the thousand, so
    // a node takes a plain block a little larger and is placed on the line inside it.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    // Frees a block from the operator new above.
    static void operator delete(void* node, std::align_val_t alignment) noexcept;

    // ----- Operations run by the engine (game code overrides the *Self ones and load)

    // One logic tick for the subtree: a dead node deletes itself; an active one syncs from
    // its body, counts down its lifetime, runs updateSelf, then updates its children. Logic
    // thread. Final: override updateSelf.
    virtual void update(sf::Time dt) final;
    // Draws the subtree under childrenMutex: body transform, drawSelf (when `render`), the
    // children, drawAfterChildren. Render thread; `frameTime` is seconds since the last frame.
    // Not overridden: override drawSelf or drawAfterChildren.
    virtual void draw(sf::RenderTarget& target, sf::RenderStates states, float frameTime);
    // Reads the description's common keys and builds the body. An override calls this first,
    // then reads its own keys; returning false makes the factory discard the node. Logic
    // thread, before the node is attached.
    virtual bool load(Json::Value& json);
    // The class code; subclasses return their own.
    virtual NodeType getType() const;
    // Stores `size` (pixels) and re-applies the origin alignment. Logic thread.
    virtual void setSize(float width, float height);
    // Stores `flipped`. Logic thread.
    virtual void setFlipped(bool flipped);
    // The node's own work in a tick, before its children are updated; empty here. Logic
    // thread; `dt` is the fixed tick length.
    virtual void updateSelf(sf::Time dt);
    // The node's own drawing, before its children; `states` already holds the node's
    // transform. Skipped while `render` is false; empty here. Render thread.
    virtual void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime);
    // Drawing after the children, whatever `render` says; empty here. Render thread.
    virtual void drawAfterChildren(sf::RenderTarget& target, sf::RenderStates states,
                                   float frameTime);
    // Draws the subtree into `batch` instead of onto `target` when all it draws is one quad
    // that may share a draw call with its neighbours, and returns true; returns false (drawing
    // nothing) otherwise, and the caller flushes the batch and calls draw. `states` are the
    // parent's. False here. Render thread, under the parent's childrenMutex.
    virtual bool drawInto(SpriteBatch& batch, sf::RenderTarget& target,
                          const sf::RenderStates& states, float frameTime);
    // Called while `child` is destroyed, after it left `children`; empty here. Logic thread.
    virtual void childRemoved(Node* child);

    // ----- Tree and transform (logic thread unless said otherwise)

    // Appends `child` (taking ownership) and moves its whole subtree into this node's world.
    void addChild(Node* child);
    void setWorld(World* newWorld);
    // First direct child with exactly this identifier, or null.
    Node* findChild(const std::string& identifier);
    // The node's transform in world pixels, through its ancestors; nodes with a body are placed
    // where their body is. Logic thread.
    sf::Transform getGlobalTransform();
    sf::Vector2f getWorldPosition();
    // The node's transform in world pixels as last drawn: bodies where the render thread last
    // placed them. Render thread (the bodies themselves belong to the logic thread).
    sf::Transform getDrawnGlobalTransform();
    // Moves the body when there is one, else the transformable; hides the inherited setter. A
    // body is left where it is, with one line, when the position in metres would not be finite
    // or would lie beyond the physics extent.
    void setPosition(float x, float y);
    // The same for a point.
    void setPosition(const sf::Vector2f& position) { setPosition(position.x, position.y); }
    // Stages the body's state in the body* fields below (logic thread).
    void syncFromBody();
    // Puts the staged rotation and position on the transformable (render thread).
    void applyBodyTransform();
    void setSourceFile(std::string path);

    // ----- Read by every tick. Kept together at the start of one cache line, so that visiting
    // a node with nothing to do touches that line (and its body) only.

    // An inactive node and its subtree are neither updated nor drawn. Read by the render thread.
    alignas(64) std::atomic<bool> active{true};
    // Set to remove the node: it deletes itself at its next update. Read by the render thread.
    std::atomic<bool> dead{false};

private:
    // Whether the tick calls updateSelf: decided at the first update from the node's class (a
    // plain Node's is empty). Logic thread.
    enum class SelfUpdate : unsigned char { Undecided, Skip, Call };
    SelfUpdate selfUpdate = SelfUpdate::Undecided;
    bool synced = false;

public:
    // Seconds left before the node removes itself (from "despawn"); counted down by update.
    float lifetime = std::numeric_limits<float>::infinity();
    // The node's body in its world's physics world, or null; owned, destroyed with the node.
    // Its user data points back to this node.
    b2Body* body = nullptr;
    // The World the node belongs to; not owned.
    World* world;

private:
    // The body's state at the last syncFromBody, in the body's own units: position, angle,
    // velocity, angular velocity, and the world's scale. Logic thread.
    struct SyncedBodyState {
        // Two coordinates.
        struct Pair {
            float x; // first coordinate
            float y; // second coordinate
        };
        Pair position, velocity;
        float angle, angularVelocity, scale;
    };
    SyncedBodyState syncedState{};

public:
    // Owned children, updated and drawn in list order; never null entries. The tick reads
    // only the list's first link, which ends the line above.
    std::list<Node*> children;

    // ----- Locks

    // Guards the staged body fields and every write of the position.
    std::recursive_mutex transformMutex;
    // Guards `children`: held by the render thread while it draws the subtree, by the logic
    // thread while the list changes.
    std::recursive_mutex childrenMutex;

    // ----- Tree (written by the logic thread)

    // Not owned; null for a root. While the node loads, the factory's context stands in for
    // it, and is cleared again before the node is attached.
    Node* parent = nullptr;

    // ----- Physics (written by the logic thread)

    // Last joint made to the parent's body, or null; the physics library destroys it together
    // with either body.
    b2Joint* joint = nullptr;
    // Body state staged by syncFromBody under transformMutex, read by applyBodyTransform on the
    // render thread: position in pixels, velocity in pixels per second, angle in degrees,
    // angular velocity in degrees per second.
    sf::Vector2f bodyPosition;
    sf::Vector2f bodyVelocity;
    float bodyRotation = 0;
    float bodyAngularVelocity = 0;

    // ----- Properties from the description (written by the logic thread)

    // Width and height in pixels.
    sf::Vector2f size;
    // Light test of the body: true (the default) lets light through it, false makes it cast
    // shadows.
    bool opaque = true;
    // False skips drawSelf; the children are still drawn. Read by the render thread.
    std::atomic<bool> render{true};
    // Name searched by findChild; "" when none.
    std::string identifier;
    // Path of the file the description came from, "" when none; set by the node factory.
    std::string sourceFile;
    // Horizontal mirroring: sprites mirror their picture, box shapes their angle.
    bool flipped = false;
    // Alignment from a text "origin", re-applied by setSize.
    OriginAlignment originAlignment = OriginAlignment::None;
    // Told when the node is destroyed; not owned. Whoever registers removes itself first when
    // it goes away.
    std::list<NodeDestroyListener*> destroyListeners;

protected:
    // Common description keys; see load().
    void loadOrigin(const Json::Value& origin);

private:
    SyncedBodyState readBodyState() const;
    // An entry of a parent's `children`.
    using ChildLink = std::list<Node*>::iterator;
    // update's parts, with the tick's length in seconds worked out once. updateOwn is the
    // node's own part; false when the node deleted itself, is inactive or has just expired,
    // and its children are then left alone.
    bool updateOwn(sf::Time dt, float seconds, const ChildLink* link);
    void updateChildren(sf::Time dt, float seconds);
    static void prefetchChild(ChildLink next, ChildLink end);
    // `link` is the node's entry in its parent's `children` when the parent's update loop
    // holds it, else null.
    void deleteDuringUpdate(const ChildLink* link);
    // Set by deleteDuringUpdate for the destructor's unlinking, so that a dead node leaves a
    // long list of children without a search; null otherwise.
    const ChildLink* linkInParent = nullptr;
    bool callsUpdateSelf();

    // Quads of consecutive children collected while the subtree is drawn; render thread,
    // under childrenMutex.
    SpriteBatch childBatch;

    void destroyBody();
    void detachFromParent();
};

} // namespace zeph
