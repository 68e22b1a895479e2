#pragma once

#include "engine/scene/NodeType.h"
#include "engine/scene/OriginAlignment.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <atomic>
#include <limits>
#include <list>
#include <mutex>
#include <string>

namespace Json {
class Value;
}
class b2Body;
class b2Joint;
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
    explicit Node(World* world);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual ~Node();
    virtual void update(sf::Time dt);
    virtual void draw(sf::RenderTarget& target, sf::RenderStates states, float frameTime);
    virtual bool load(Json::Value& json);
    virtual NodeType getType() const;
    virtual void setSize(float width, float height);
    virtual void setFlipped(bool flipped);
    virtual void updateSelf(sf::Time dt);
    virtual void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime);
    virtual void drawAfterChildren(sf::RenderTarget& target, sf::RenderStates states,
                                   float frameTime);
    virtual void childRemoved(Node* child);

    // Appends `child` (taking ownership) and moves its whole subtree into this node's world.
    void addChild(Node* child);
    void setWorld(World* newWorld);
    // First direct child with exactly this identifier, or null.
    Node* findChild(const std::string& identifier);
    sf::Transform getGlobalTransform();
    sf::Vector2f getWorldPosition();
    // Moves the body when there is one, else the transformable; hides the inherited setter.
    void setPosition(float x, float y);
    void setPosition(const sf::Vector2f& position) { setPosition(position.x, position.y); }
    void syncFromBody();
    void applyBodyTransform();
    void setSourceFile(std::string path);

    std::recursive_mutex transformMutex;
    std::recursive_mutex childrenMutex;
    std::list<Node*> children;
    World* world;
    Node* parent = nullptr;
    b2Body* body = nullptr;
    b2Joint* joint = nullptr;
    sf::Vector2f bodyPosition;
    sf::Vector2f bodyVelocity;
    float bodyRotation = 0;
    float bodyAngularVelocity = 0;
    sf::Vector2f size;
    bool opaque = true;
    // Written by the logic thread while the render thread reads them.
    std::atomic<bool> active{true};
    std::atomic<bool> dead{false};
    std::atomic<bool> render{true};
    std::string identifier;
    std::string sourceFile;
    bool flipped = false;
    OriginAlignment originAlignment = OriginAlignment::None;
    float lifetime = std::numeric_limits<float>::infinity();
    std::list<NodeDestroyListener*> destroyListeners;

protected:
    // Common description keys; see load().
    void loadOrigin(const Json::Value& origin);

private:
    void destroyBody();
    void detachFromParent();
};
