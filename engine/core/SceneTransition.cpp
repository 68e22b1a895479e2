#include "engine/core/SceneTransition.h"

#include "engine/core/Application.h"

#include <algorithm>

namespace zeph {

SceneTransition::SceneTransition(Application* application) : World(application) {}

SceneTransition::~SceneTransition() = default;

void SceneTransition::begin(Node* shown, Node* next) {
    oldScene = shown;
    newScene = next;
    replacedScenes.clear();
    drawn = false;
}

void SceneTransition::redirect(Node* next) {
    if (newScene != nullptr) {
        replacedScenes.push_back(newScene);
    }
    newScene = next;
}

void SceneTransition::updateSelf(sf::Time) {
    // The application decides, so that a recording notes the tick in which the frame was found
    // drawn and a replay completes the switch in the same tick.
    if (!(application != nullptr ? application->transitionDrawn() : drawn.load())) {
        return;
    }
    std::vector<Node*> retired;
    retired.push_back(oldScene);
    retired.insert(retired.end(), replacedScenes.begin(), replacedScenes.end());
    replacedScenes.clear();
    oldScene = nullptr;
    Node* next = newScene;
    newScene = nullptr;

    // A scene may have been handed over several times, or be the one installed now.
    std::vector<Node*> deleted;
    for (Node* scene : retired) {
        if (scene == nullptr || scene == next ||
            std::find(deleted.begin(), deleted.end(), scene) != deleted.end()) {
            continue;
        }
        deleted.push_back(scene);
        delete scene;
    }
    application->root = next;
}

void SceneTransition::drawSelf(sf::RenderTarget&, sf::RenderStates, float) {
    drawn = true;
}

} // namespace zeph
