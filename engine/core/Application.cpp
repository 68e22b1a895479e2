#include "engine/core/Application.h"

#include "engine/core/ListenerList.h"
#include "engine/core/ThreadPriority.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/scene/Node.h"

#include <SFML/Graphics/Texture.hpp>
#include <thread>

namespace zeph {

const sf::Time Application::step = sf::seconds(1.0f / 60);

namespace {
// Ticks are paced to exactly 1/60 s of real time; one tick of `step` is a microsecond or so
// shorter, so deadlines are counted from an anchor rather than summed from `step`.
sf::Time tickDeadline(sf::Time anchor, long long ticksSinceAnchor) {
    return anchor + sf::microseconds(ticksSinceAnchor * 1000000 / 60);
}
} // namespace

Application::Application(TickClock* clock)
    : threadsBeforeWindow(ThreadPriority::currentThreads()),
      window(sf::VideoMode(1024, 576, 32), "Loading..", sf::Style::Default), transition(this),
      ownClock(clock ? nullptr : std::make_unique<SystemTickClock>()),
      tickClock(clock ? clock : ownClock.get()) {
    // The window's graphics context exists now: pictures too large for the driver are refused
    // while they load, with the checkerboard's size, rather than at their first draw.
    getResourceManager()->maximumTextureSize = sf::Texture::getMaximumSize();
}

Application::~Application() {
    keyListeners.clear();
    mouseListeners.clear();
}

void Application::run() {
    window.setActive(false);
    // Drawing yields to the logic loop: the graphics driver's threads and the render thread.
    ThreadPriority::lowerThreadsStartedSince(threadsBeforeWindow);
    keyboard.start();
    std::thread renderThread(&Application::renderLoop, this);
    logicLoop();
    renderThread.join();
    keyboard.stop();
    if (window.isOpen()) {
        window.close();
    }
}

void Application::setScene(Node* scene) {
    Node* current = root;
    if (scene == &transition || scene == current) {
        return;
    }
    if (current == nullptr) {
        root = scene;
        return;
    }
    if (current == &transition) {
        // A switch is still waiting for its blank frame: the newest scene wins, and the
        // transition deletes the others once that frame has been drawn.
        transition.redirect(scene);
        return;
    }
    transition.begin(current, scene);
    root = &transition;
}

void Application::onTick() {}

void Application::renderLoop() {
    ThreadPriority::lowerCallingThread();
    sf::Clock frameClock;
    window.setActive(true);
    renderThreadRunning = true;
    while (running) {
        releasePendingTextures();
        renderFrame(frameClock);
    }
    renderThreadRunning = false;
    releasePendingTextures();
    // Hand the context back so that the main thread can close the window.
    window.setActive(false);
}

void Application::releaseOnRenderThread(std::unique_ptr<sf::RenderTexture> texture) {
    if (texture == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(releaseMutex);
    if (renderThreadRunning) {
        texturesToRelease.push_back(std::move(texture));
    } else {
        texture.reset();
    }
}

void Application::releasePendingTextures() {
    std::vector<std::unique_ptr<sf::RenderTexture>> textures;
    {
        std::lock_guard<std::mutex> lock(releaseMutex);
        textures.swap(texturesToRelease);
    }
    textures.clear();
}

void Application::renderFrame(sf::Clock& frameClock) {
    window.clear(clearColor);
    if (Node* scene = root) {
        const float frameTime = frameClock.restart().asSeconds();
        scene->draw(window, sf::RenderStates::Default, frameTime);
    }
    window.display();
    ++frameCount;
}

void Application::logicLoop() {
    sf::Time anchor = tickClock->now();
    long long ticksSinceAnchor = 0;
    sf::Time titleStart = anchor;
    while (running) {
        runTick();

        // Idle ticks sleep until their deadline; a late tick is followed by the next one at
        // once, and the pacing restarts from there instead of catching up.
        ++ticksSinceAnchor;
        const sf::Time deadline = tickDeadline(anchor, ticksSinceAnchor);
        const sf::Time now = tickClock->now();
        sf::Time tickEnd = now;
        if (now < deadline) {
            tickClock->sleep(deadline - now);
            tickEnd = deadline;
        } else {
            anchor = now;
            ticksSinceAnchor = 0;
        }
        ++tickCount;

        // Counted in the ticks' own times, so that the few microseconds a sleep overshoots
        // do not push every other title update one tick late.
        if (tickEnd - titleStart >= sf::seconds(1)) {
            updateTitle();
            titleStart = tickEnd;
        }
    }
}

void Application::runTick() {
    pollEvents();
    Node* scene = root;
    if (scene != nullptr) {
        if (scene->dead && scene != &transition) {
            // A dead root may still be on screen: retire it through the transition, which
            // deletes it once the render thread has moved on, and leave no root behind.
            setScene(nullptr);
        } else {
            scene->update(step);
        }
    }
    onTick();
}

void Application::pollEvents() {
    sf::Event event;
    while (window.pollEvent(event)) {
        handleEvent(event);
    }
}

void Application::handleEvent(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::Closed:
        running = false;
        break;
    case sf::Event::LostFocus:
        focused = false;
        break;
    case sf::Event::GainedFocus:
        focused = true;
        break;
    case sf::Event::KeyPressed:
        keyboard.keyPressed(event.key.code);
        if (focused) {
            forEachListener(keyListeners,
                            [&](KeyListener* listener) { listener->keyPressed(event.key); });
        }
        break;
    case sf::Event::KeyReleased:
        keyboard.keyReleased(event.key.code);
        break;
    case sf::Event::MouseButtonPressed:
        if (focused) {
            forEachListener(mouseListeners, [&](MouseListener* listener) {
                listener->mouseButtonPressed(event.mouseButton);
            });
        }
        break;
    default:
        break;
    }
}

void Application::updateTitle() {
    const int frames = frameCount.exchange(0);
    windowTitle = title + "   " + std::to_string(frames) + " FPS " + std::to_string(tickCount) +
                  " TPS";
    window.setTitle(windowTitle);
    tickCount = 0;
}

} // namespace zeph
