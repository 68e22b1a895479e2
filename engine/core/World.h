#pragma once

#include "engine/core/ContactHandlers.h"
#include "engine/core/ContactListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Units.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

class Application;
class b2World;

// Root of a scene: owns the physics world the bodies below it live in, the pixel/metre scale,
// and forwards physics contacts to registered handlers.
class World : public Node {
public:
    explicit World(Application* application);
    ~World() override;

    // Reads "size", "gravity", "pixelToMeter" and the "ui" overlay's children; always succeeds.
    bool load(Json::Value& json) override;
    NodeType getType() const override;
    void updateSelf(sf::Time dt) override;
    void drawAfterChildren(sf::RenderTarget& target, sf::RenderStates states,
                           float frameTime) override;

    // Runs `change` once the current physics step has returned, still within this tick, or at
    // once when no step is running. Contact handlers use it for what the physics library
    // refuses during a step: creating, destroying, enabling, disabling or moving bodies.
    void afterStep(std::function<void()> change);

    Application* application;
    std::unique_ptr<b2World> physics;
    float pixelToMeter = kDefaultPixelToMeter;
    // The debug layer and the lighting pass take their places here.
    // Overlay fixed to the screen, drawn above everything else of the world; owned. Not a
    // child: its parent is null and the world updates, draws and deletes it.
    Node* ui = nullptr;
    ContactListener contactListener;
    std::list<PreSolveHandler*> preSolveHandlers;
    std::list<ContactHandler*> contactHandlers;
    std::list<PostSolveHandler*> postSolveHandlers;

private:
    void runDeferredChanges();
    void updateOverlay(sf::Time dt);
    void drawOverlay(sf::RenderTarget& target, sf::RenderStates states, float frameTime);

    std::vector<std::function<void()>> deferredChanges;
};
