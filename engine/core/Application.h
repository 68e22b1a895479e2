#pragma once

#include "engine/core/InputListeners.h"
#include "engine/core/SceneTransition.h"
#include "engine/core/TickClock.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <atomic>
#include <list>
#include <memory>
#include <string>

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
    // transition, which deletes the current root after one blank frame has been drawn.
    void setScene(Node* scene);
    // Called once per logic tick, after the tree's update.
    virtual void onTick();

    void renderLoop();
    void logicLoop();
    // One logic tick without the pacing: events, the tree's update, onTick.
    void runTick();
    // One rendered frame: clear, draw the root, display, count. `frameClock` measures frameTime.
    void renderFrame(sf::Clock& frameClock);
    void handleEvent(const sf::Event& event);
    // What the window title was last set to by the logic loop ("" before the first second).
    std::string shownTitle() const { return windowTitle; }

    // Length of one logic tick: 1/60 s in single precision, whole microseconds.
    static const sf::Time step;

    sf::RenderWindow window;
    std::atomic<Node*> root{nullptr};
    std::atomic<bool> running{true};
    std::atomic<int> frameCount{0};
    int tickCount = 0;
    std::atomic<bool> focused{true};
    std::string title;
    sf::Color clearColor = sf::Color::White;
    SceneTransition transition;
    std::list<KeyListener*> keyListeners;
    std::list<MouseListener*> mouseListeners;

private:
    void pollEvents();
    void updateTitle();

    std::unique_ptr<TickClock> ownClock;
    TickClock* tickClock;
    std::string windowTitle;
};
