/*
 * Remakes the window through a handshake between two threads under one mutex. set raises
 * remakeAsked and sleeps until waitWhileRemade, on the render thread, has released the graphics
 * context and raised renderWaiting. remake then runs on the logic thread, and clearing remakeAsked
 * lets the render thread claim the new context.
 */
#include "engine/core/FullscreenSwitch.h"

#include "engine/core/AppWindow.h"

namespace zeph {

FullscreenSwitch::FullscreenSwitch(AppWindow& window, std::atomic<bool>& renderThreadRunning,
                                   sf::Vector2u windowedSize)
    : window(window), renderThreadRunning(renderThreadRunning), windowedSize(windowedSize) {}

bool FullscreenSwitch::set(bool on, const std::string& title) {
    if (on == fullscreen || !window.exists()) {
        return false;
    }
    std::unique_lock<std::mutex> lock(remakeMutex);
    const bool handOver = renderThreadRunning;
    if (handOver) {
        remakeAsked = true;
        // Waiting frees the mutex, so waitWhileRemade can enter. Testing renderThreadRunning as
        // well keeps this from sleeping for good once the render loop has ended.
        remakeSignal.wait(lock, [this] { return renderWaiting || !renderThreadRunning; });
    }
    remake(on, title);
    if (handOver) {
        // A context is active on one thread at a time, so this thread gives it up before the other
        // wakes.
        window.setActive(false);
        remakeAsked = false;
        remakeSignal.notify_all();
    }
    return true;
}

void FullscreenSwitch::remake(bool fullscreenWindow, const std::string& title) {
    if (fullscreenWindow) {
        windowedSize = window.getSize();
        windowedPosition = window.getPosition();
        window.create(sf::VideoMode::getDesktopMode(), title, sf::Style::Fullscreen);
    } else {
        window.create(sf::VideoMode(windowedSize.x, windowedSize.y, 32), title, sf::Style::Default);
        window.setPosition(windowedPosition);
    }
    window.setVerticalSyncEnabled(verticalSync);
    fullscreen = fullscreenWindow;
}

void FullscreenSwitch::setVerticalSyncEnabled(bool enabled) {
    verticalSync = enabled;
    window.setVerticalSyncEnabled(enabled);
}

bool FullscreenSwitch::waitWhileRemade() {
    std::unique_lock<std::mutex> lock(remakeMutex);
    if (!remakeAsked) {
        return false;
    }
    window.setActive(false);
    renderWaiting = true;
    remakeSignal.notify_all();
    remakeSignal.wait(lock, [this] { return !remakeAsked; });
    renderWaiting = false;
    window.setActive(true);
    return true;
}

void FullscreenSwitch::renderThreadEnds() {
    {
        std::lock_guard<std::mutex> lock(remakeMutex);
        // Cleared under the mutex: otherwise the change could fall between set's test and its
        // sleep, and the wake-up would be lost.
        renderThreadRunning = false;
    }
    remakeSignal.notify_all();
}

} // namespace zeph
