#include "engine/core/Application.h"

#include "engine/core/DisplayCheck.h"
#include "engine/core/ListenerList.h"
#include "engine/core/ThreadPriority.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "engine/core/replay/StateHash.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeFactory.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Sleep.hpp>
#include <algorithm>
#include <cstdlib>
#include <thread>

namespace zeph {

const sf::Time Application::step = sf::seconds(1.0f / 60);
const sf::Vector2u Application::defaultViewSize(1024, 576);

namespace {
// Half a second of ticks after the window was made anew.
constexpr int kFocusLossGraceTicks = 30;

// Ticks are paced to exactly 1/60 s of real time; one tick of `step` is a microsecond or so
// shorter, so deadlines are counted from an anchor rather than summed from `step`.
sf::Time tickDeadline(sf::Time anchor, long long ticksSinceAnchor) {
    return anchor + sf::microseconds(ticksSinceAnchor * 1000000 / 60);
}
} // namespace

Application::Application(TickClock* clock, Display display)
    : Application(defaultViewSize, clock, display) {}

Application::Application(sf::Vector2u viewSize, TickClock* clock, Display display)
    : display(display), chosenViewSize(usableViewSize(viewSize)),
      threadsBeforeWindow(ThreadPriority::currentThreads()), transition(this),
      gamepad(input.joystickSource()),
      ownClock(clock ? nullptr : std::make_unique<SystemTickClock>()),
      tickClock(clock ? clock : ownClock.get()) {
    if (headless()) {
        return;
    }
    if (!checkDisplayForWindow()) {
        // Without a display the graphics library aborts the process when the window is made.
        // Programs ask before they build an application; this ends one that did not the same
        // way, with the line and exit code 1 rather than an abort.
        std::exit(1);
    }
    window.create(sf::VideoMode(chosenViewSize.x, chosenViewSize.y, 32), "Loading..",
                  sf::Style::Default);
    // The window's graphics context exists now: pictures too large for the driver are refused
    // while they load, with the checkerboard's size, rather than at their first draw.
    getResourceManager()->maximumTextureSize = sf::Texture::getMaximumSize();
}

sf::Vector2u Application::usableViewSize(sf::Vector2u size) {
    if (size.x > 0 && size.y > 0) {
        return size;
    }
    // A window without area cannot be made, and nothing can be fitted into it.
    diagnostics() << "View size " << size.x << "x" << size.y << " has no area; using "
                  << defaultViewSize.x << "x" << defaultViewSize.y << std::endl;
    return defaultViewSize;
}

Application::~Application() {
    keyListeners.clear();
    mouseListeners.clear();
}

void Application::run() {
    window.setActive(false);
    // Drawing yields to the logic loop: the graphics driver's threads and the render thread.
    ThreadPriority::lowerThreadsStartedSince(threadsBeforeWindow);
    input.keyboard.start();
    std::thread renderThread(&Application::renderLoop, this);
    logicLoop();
    renderThread.join();
    input.keyboard.stop();
    if (window.isOpen()) {
        window.close();
    }
}

void Application::setScene(Node* scene) {
    Node* current = root;
    if (scene == &transition || scene == current) {
        return;
    }
    input.sceneChange();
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
        if (fullscreenSwitch.waitWhileRemade()) {
            // The new window starts with its own default view.
            view.forgetApplied();
        }
        releasePendingTextures();
        view.applyPublished();
        renderFrame(frameClock);
    }
    // A full-screen switch may be waiting for this thread to let go of the window.
    fullscreenSwitch.renderThreadEnds();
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
    const sf::View& view = window.getView();
    const bool boxed = view.getViewport() != sf::FloatRect(0.f, 0.f, 1.f, 1.f);
    window.clear(boxed ? barColor : clearColor);
    if (boxed) {
        sf::RectangleShape scene(view.getSize());
        scene.setPosition(view.getCenter() - view.getSize() / 2.f);
        scene.setFillColor(clearColor);
        window.draw(scene);
    }
    const bool stopped = paused;
    if (Node* scene = root) {
        // While paused the scene holds still: its animations get no time.
        const float frameTime = frameClock.restart().asSeconds();
        scene->draw(window, sf::RenderStates::Default, stopped ? 0.f : frameTime);
    }
    drawOverlay(window, window.getView().getCenter() - window.getView().getSize() / 2.f);
    if (stopped) {
        pauseScreen.draw(window);
    }
    window.display();
    ++frameCount;
}

void Application::drawOverlay(sf::RenderTarget& /*target*/, sf::Vector2f /*topLeft*/) {}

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
    if (input.beginTick()) {
        replayStarts(input.playing()->header());
    }
    if (input.replayOver()) {
        // The recording is over: the last state stays on screen, the window's events still
        // close the program or leave the replay.
        pollInput();
        input.endTickUnrecorded();
        if (input.takeReplayEnd()) {
            onReplayEnded();
        }
        return;
    }
    pollInput();
    gamepad.refresh();
    if (focusLossGraceTicks > 0) {
        --focusLossGraceTicks;
    }
    // A paused tick leaves the scene and the sound's tick count alone (a sound node that sees
    // a gap in the count starts again), but the application's own onTick still runs.
    if (!paused) {
        mixer.beginTick();
        updateScene();
    }
    onTick();
    // Loops whose nodes did not run in this tick stop.
    if (!paused) {
        mixer.endTick();
    }
    input.endTick([this] { return stateHash(); });
}

void Application::startReplay(ReplayPlayer* replay) {
    if (replay == nullptr) {
        stopReplay();
        return;
    }
    if (input.startReplay(replay)) {
        replayStarts(replay->header());
    }
}

void Application::stopReplay() {
    if (input.stopReplay()) {
        // The live game goes on as it was when the replay started: focused as the window is,
        // and running (the replay's own pause was the recorded player's).
        focused = liveFocus;
        setPaused(false);
    }
}

bool Application::transitionDrawn() {
    if (input.playing() != nullptr) {
        if (!input.transitionDrawn(false)) {
            return false;
        }
        // The recording went on here; the old scene may only go once this run has drawn the
        // blank frame too.
        while (renderThreadRunning && !transition.drawn && running) {
            sf::sleep(sf::milliseconds(1));
        }
        return true;
    }
    // Nothing draws in a headless application: the old scene can go at once.
    return input.transitionDrawn(transition.drawn || headless());
}

std::uint64_t Application::stateHash() const {
    const Node* scene = root;
    return scene != nullptr ? hashSceneState(*scene) : 0;
}

void Application::onReplayEnded() {
    running = false;
}

void Application::onReplayLeft() {
    running = false;
}

void Application::updateScene() {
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
}

void Application::setPaused(bool pause) {
    if (paused == pause) {
        return;
    }
    input.pauseChanged(pause);
    paused = pause;
    onPauseChanged(pause);
}

void Application::onPauseChanged(bool) {}

void Application::setFullscreen(bool on) {
    if (fullscreenSwitch.set(on, windowTitle.empty() ? "Loading.." : windowTitle)) {
        focusLossGraceTicks = kFocusLossGraceTicks;
        windowResized(window.getSize());
    }
}

void Application::updateTitle() {
    const int frames = frameCount.exchange(0);
    windowTitle =
        title + "   " + std::to_string(frames) + " FPS " + std::to_string(tickCount) + " TPS";
    window.setTitle(windowTitle);
    tickCount = 0;
}

} // namespace zeph
