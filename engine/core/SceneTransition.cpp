#include "engine/core/SceneTransition.h"

#include "engine/core/Application.h"

SceneTransition::SceneTransition(Application* application) : World(application) {}

SceneTransition::~SceneTransition() = default;

void SceneTransition::updateSelf(sf::Time) {
    if (!drawn) {
        return;
    }
    delete oldScene;
    oldScene = nullptr;
    Node* next = newScene;
    newScene = nullptr;
    application->root = next;
}

void SceneTransition::drawSelf(sf::RenderTarget&, sf::RenderStates, float) { drawn = true; }
