#pragma once

#include "engine/core/World.h"

#include <atomic>

// Swaps scenes safely across the two threads: it stands in as the root for one drawn frame,
// after which the render thread can no longer be drawing the old scene, and then the logic
// thread deletes the old scene and installs the new one.
class SceneTransition : public World {
public:
    explicit SceneTransition(Application* application);
    ~SceneTransition() override;

    void updateSelf(sf::Time dt) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    Node* oldScene = nullptr;
    Node* newScene = nullptr;
    std::atomic<bool> drawn{false};
};
