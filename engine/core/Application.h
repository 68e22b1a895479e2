#pragma once

#include "engine/core/InputListeners.h"
#include "engine/core/KeyboardState.h"
#include "engine/core/SceneTransition.h"
#include "engine/core/TickClock.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zeph {

class Node;

// Owns the window and runs the scene on two threads: the calling (main) thread runs the fixed
// 60 Hz logic loop, a render thread draws the tree as fast as vertical synchronisation allows.
class Application {
public:
    // `tickClock` paces the logic loop; null means the system clock. Not owned.
    explicit Application(TickClock* tickClock = nullptr);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // Runs both loops until the window is closed; returns once the render thread has ended.
    void run();
    // Logic thread only. Installs `scene` at once when there is no root; otherwise through the
    // transition, which deletes the current root after one blank frame has been drawn. Calls
    // while that frame is awaited change the scene to install; each scene they replace is
    // deleted once, with the old root.
    void setScene(Node* scene);
    // Called once per logic tick, after the tree's update.
    virtual void onTick();

    // Stepping by hand, for tests and tools that drive the application without its threads; a
    // game calls run instead.
    // One logic tick without the pacing: events, the tree's update, onTick.
    void runTick();
    // One rendered frame: clear, draw the root, display, count. `frameClock` measures frameTime.
    void renderFrame(sf::Clock& frameClock);
    // Handles one window event as the logic loop does (focus, Closed, the listener lists).
    void handleEvent(const sf::Event& event);
    // Destroys `texture` on the render thread, at the start of its next frame, or at once when
    // no render thread runs. A render texture the render thread drew into must go this way: the
    // graphics driver frees its memory only in the context that drew into it. Any thread.
    void releaseOnRenderThread(std::unique_ptr<sf::RenderTexture> texture);
    // What the window title was last set to by the logic loop ("" before the first second).
    std::string shownTitle() const { return windowTitle; }

    // Length of one logic tick: 1/60 s in single precision, whole microseconds.
    static const sf::Time step;

protected:
    // The render thread's loop, started by run: frames until `running` is cleared.
    void renderLoop();
    // The logic loop run runs on the calling thread: paced ticks until `running` is cleared.
    void logicLoop();

private:
    // Threads of the process before the window was made; the ones the window's graphics
    // context starts are drawing threads. Declared before `window` so that it is filled first.
    std::vector<long> threadsBeforeWindow;
    // Render textures waiting for the render thread to destroy them, and whether its loop runs.
    // Declared before the scenes below, whose destruction may still hand textures in.
    std::mutex releaseMutex;
    std::vector<std::unique_ptr<sf::RenderTexture>> texturesToRelease;
    std::atomic<bool> renderThreadRunning{false};

public:
    // --- Window and scene ---
    // The only window, 1024 x 576 pixels; owned. Events are polled on the logic thread; its
    // graphics context belongs to the render thread while run() lasts.
    sf::RenderWindow window;
    // Scene being run and drawn, or null; not owned (setScene deletes the scenes it replaces,
    // nothing deletes the last one). Written by the logic thread only
    // (setScene, the transition, the owner before run()), read by both threads.
    std::atomic<Node*> root{nullptr};

    // --- Loop state, shared by the two threads ---
    // Both loops run while true; cleared by the logic thread on a close request (or by the
    // owner to stop the loops), read by both threads.
    std::atomic<bool> running{true};
    // Frames presented since the last title update, a count; incremented by the render
    // thread, read and reset by the logic thread.
    std::atomic<int> frameCount{0};
    // Logic ticks since the last title update, a count; logic thread only.
    int tickCount = 0;
    // Whether the window has the input focus; written by the logic thread from focus events,
    // read there before keys and mouse buttons are handed on.
    std::atomic<bool> focused{true};

    // --- Appearance ---
    // Base text of the window title, before the rates; set by the owner before run(), read by
    // the logic thread about once a second.
    std::string title;
    // Colour the window is cleared to before each frame; set by the owner before run(), read
    // by the render thread.
    sf::Color clearColor = sf::Color::White;

    // --- Scene switching ---
    // Stand-in root for one blank frame while setScene swaps scenes; owned. Its `drawn` flag
    // is set by the render thread, everything else of it is logic thread only.
    SceneTransition transition;

    // --- Input listeners ---
    // Told of key presses in list order while the window is focused; pointers not owned.
    // Listeners add and remove themselves on the logic thread, where they are also called.
    std::list<KeyListener*> keyListeners;
    // Told of mouse-button presses, as keyListeners are of keys; not owned; logic thread only.
    std::list<MouseListener*> mouseListeners;
    // Real-time key state for the logic thread; sampled in the background while run() lasts,
    // read directly through sf::Keyboard otherwise.
    KeyboardState keyboard;

private:
    void pollEvents();
    void updateTitle();
    // Render thread: destroys the textures handed to releaseOnRenderThread.
    void releasePendingTextures();

    std::unique_ptr<TickClock> ownClock;
    TickClock* tickClock;
    std::string windowTitle;
};

} // namespace zeph
