/*
 * Passes the logic thread's view to the window through a mutex-guarded copy. Each publish raises a
 * generation number, and applyPublished sets the window's view only when that number differs from
 * the one last applied. Several publishes between two frames thus collapse into the latest.
 */
#include "engine/core/ViewPublisher.h"

#include "engine/core/AppWindow.h"

namespace zeph {

ViewPublisher::ViewPublisher(AppWindow& window, const Letterbox& letterbox,
                             const std::atomic<bool>& renderThreadRunning)
    : window(window), letterbox(letterbox), renderThreadRunning(renderThreadRunning),
      logicView(sf::FloatRect(0.f, 0.f, letterbox.sceneSize.x, letterbox.sceneSize.y)),
      sharedView(logicView) {}

void ViewPublisher::windowResized(sf::Vector2u size) {
    logicView.setViewport(letterbox.viewport(size));
    publish();
}

void ViewPublisher::setSceneView(const sf::View& view) {
    logicView = view;
    logicView.setViewport(letterbox.viewport(window.getSize()));
    publish();
}

sf::Vector2f ViewPublisher::mapPixelToScene(sf::Vector2i pixel) const {
    return window.mapPixelToCoords(pixel, logicView);
}

void ViewPublisher::publish() {
    std::lock_guard<std::mutex> lock(viewMutex);
    sharedView = logicView;
    ++viewGeneration;
    if (!renderThreadRunning) {
        // No render thread owns the window's view: set it here.
        window.setView(sharedView);
        // Counts as applied, so a later applyPublished does not set the same view again.
        appliedViewGeneration = viewGeneration;
    }
}

void ViewPublisher::applyPublished() {
    std::lock_guard<std::mutex> lock(viewMutex);
    if (appliedViewGeneration != viewGeneration) {
        window.setView(sharedView);
        appliedViewGeneration = viewGeneration;
    }
}

void ViewPublisher::forgetApplied() {
    std::lock_guard<std::mutex> lock(viewMutex);
    // Any value but viewGeneration forces a reapply; at 0 the unsigned subtraction wraps to the
    // maximum, which still differs.
    appliedViewGeneration = viewGeneration - 1;
}

} // namespace zeph
