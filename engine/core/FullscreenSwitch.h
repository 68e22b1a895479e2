#pragma once

#include <SFML/System/Vector2.hpp>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace zeph {

class AppWindow;

// Switches the application's window between full screen and the window it was before. The
// window is made anew on the logic thread; while the render thread runs, it lets go of the
// window's graphics context at the start of a frame and waits until the new window is there.
class FullscreenSwitch {
public:
    // Remakes `window`, which starts as a window of `windowedSize` pixels; `renderThreadRunning`
    // says whether the render thread holds the window's context (cleared through
    // renderThreadEnds). Neither is owned; both outlive this.
    FullscreenSwitch(AppWindow& window, std::atomic<bool>& renderThreadRunning,
                     sf::Vector2u windowedSize);

    // --- Logic thread
    // Makes a window of the desktop's size without decorations (or the window before) titled
    // `title`; false when it already was so and nothing was made.
    bool set(bool on, const std::string& title);
    bool on() const { return fullscreen; }
    // Vertical synchronisation, also for the windows made later.
    void setVerticalSyncEnabled(bool enabled);

    // --- Render thread
    // Waits while the logic thread makes the window anew; true when it did (the new window
    // has its own default view).
    bool waitWhileRemade();
    // The render thread's loop has ended: a switch waiting for it goes on without it.
    void renderThreadEnds();

private:
    void remake(bool fullscreenWindow, const std::string& title);

    AppWindow& window;
    std::atomic<bool>& renderThreadRunning;
    bool fullscreen = false;
    bool verticalSync = false;
    // The window's size and place before it went full screen.
    sf::Vector2u windowedSize;
    sf::Vector2i windowedPosition;
    // The logic thread asks, the render thread lets go of the window's context and waits.
    std::mutex remakeMutex;
    std::condition_variable remakeSignal;
    bool remakeAsked = false;
    bool renderWaiting = false;
};

} // namespace zeph
