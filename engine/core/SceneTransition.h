#pragma once

#include "engine/core/World.h"

#include <atomic>
#include <vector>

namespace zeph {

// Swaps scenes safely across the two threads: it stands in as the root for one drawn frame,
// after which the render thread can no longer be drawing the old scene, and then the logic
// thread deletes the old scene and installs the new one.
//
// setScene may be called again before that frame has been drawn: the latest scene wins, and
// every scene handed over in between is kept until the switch completes. Then each scene that
// does not become the root is deleted exactly once, however often it was handed over.
class SceneTransition : public World {
public:
    // The transition of `application`, with no scenes to switch.
    explicit SceneTransition(Application* application);
    ~SceneTransition() override;

    // Starts a switch from `shown` (the current root) to `next`. The caller then makes this
    // transition the root.
    void begin(Node* shown, Node* next);
    // While a switch is pending: `next` becomes the scene to install instead of `newScene`.
    void redirect(Node* next);

    void updateSelf(sf::Time dt) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    // Scene shown before the switch, deleted when it completes unless it is handed back;
    // owned while the switch is pending. Logic thread only.
    Node* oldScene = nullptr;
    // Scene that becomes the root when the switch completes (may be null); logic thread only.
    Node* newScene = nullptr;
    // Set by the render thread once it has drawn this transition; cleared by begin() on the
    // logic thread, which waits for it before deleting anything.
    std::atomic<bool> drawn{false};

private:
    // Scenes handed over for this switch and replaced before it completed, in order; they
    // were never shown and are deleted with the old scene. May hold repeats and newScene.
    std::vector<Node*> replacedScenes;
};

} // namespace zeph
