#pragma once

#include "engine/core/Letterbox.h"

#include <SFML/Graphics/View.hpp>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace zeph {

class AppWindow;

// The view the scene is shown through, handed from the logic thread to the render thread. The
// logic thread keeps its own copy (what the scene's mouse mapping uses) and publishes it; the
// render thread applies a published view at the start of its next frame. Without a render
// thread the window's view is set at once.
class ViewPublisher {
public:
    // Publishes into `window`, fitting views with `letterbox`; `renderThreadRunning` says
    // whether the render thread owns the window's view. None is owned; all outlive this.
    ViewPublisher(AppWindow& window, const Letterbox& letterbox,
                  const std::atomic<bool>& renderThreadRunning);

    // --- Logic thread (or the owner before the render thread runs)
    // The window is now `size` pixels: the scene keeps its extent, letterboxed.
    void windowResized(sf::Vector2u size);
    // Shows the part of the scene `view` covers; its viewport is the letterbox's.
    void setSceneView(const sf::View& view);
    // The view as the logic thread last set it.
    const sf::View& sceneView() const { return logicView; }
    // Where a window pixel lies in the scene, through the logic thread's view.
    sf::Vector2f mapPixelToScene(sf::Vector2i pixel) const;

    // --- Render thread
    // Applies the view published since the last call, if any.
    void applyPublished();
    // A new window has its own default view: the next applyPublished sets the view again.
    void forgetApplied();

private:
    void publish();

    AppWindow& window;
    const Letterbox& letterbox;
    const std::atomic<bool>& renderThreadRunning;
    sf::View logicView;
    // The view handed to the render thread, under viewMutex, applied when its generation
    // changes.
    std::mutex viewMutex;
    sf::View sharedView;
    std::uint64_t viewGeneration = 0;
    std::uint64_t appliedViewGeneration = 0;
};

} // namespace zeph
