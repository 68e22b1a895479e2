#include "engine/core/Application.h"

#include "engine/core/DisplayCheck.h"
#include "engine/core/ListenerList.h"
#include "engine/core/ReplayPlayer.h"
#include "engine/core/ReplayRecorder.h"
#include "engine/core/StateHash.h"
#include "engine/core/ThreadPriority.h"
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
} // namespace

namespace {
// Ticks are paced to exactly 1/60 s of real time; one tick of `step` is a microsecond or so
// shorter, so deadlines are counted from an anchor rather than summed from `step`.
sf::Time tickDeadline(sf::Time anchor, long long ticksSinceAnchor) {
    return anchor + sf::microseconds(ticksSinceAnchor * 1000000 / 60);
}
} // namespace

// The gamepad's readings go through the application, which records or replays them.
class ApplicationJoystickSource : public JoystickSource {
public:
    explicit ApplicationJoystickSource(Application& application) : application(application) {}
    JoystickReading read(unsigned id) override { return application.readJoystick(id); }

private:
    Application& application;
};

Application::Application(TickClock* clock, Display display)
    : Application(defaultViewSize, clock, display) {}

Application::Application(sf::Vector2u viewSize, TickClock* clock, Display display)
    : display(display), chosenViewSize(usableViewSize(viewSize)),
      threadsBeforeWindow(ThreadPriority::currentThreads()), transition(this),
      gamepad(std::make_unique<ApplicationJoystickSource>(*this)),
      ownClock(clock ? nullptr : std::make_unique<SystemTickClock>()),
      tickClock(clock ? clock : ownClock.get()) {
    tickKeys.fill(-1);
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

sf::FloatRect Application::viewRect(sf::Vector2u size) {
    return {0.f, 0.f, static_cast<float>(size.x), static_cast<float>(size.y)};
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
    if (replayer != nullptr) {
        replayer->sceneChange();
    }
    for (ReplayRecorder* recorder : recorders) {
        recorder->sceneChange();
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
        waitWhileWindowIsRemade();
        releasePendingTextures();
        applySceneView();
        renderFrame(frameClock);
    }
    {
        // A full-screen switch may be waiting for this thread to let go of the window.
        std::lock_guard<std::mutex> lock(remakeMutex);
        renderThreadRunning = false;
    }
    remakeSignal.notify_all();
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
        drawPauseLayer();
    }
    window.display();
    ++frameCount;
}

void Application::drawOverlay(sf::RenderTarget& /*target*/, sf::Vector2f /*topLeft*/) {}

void Application::drawPauseLayer() {
    const sf::View& view = window.getView();
    const sf::Vector2f topLeft = view.getCenter() - view.getSize() / 2.f;
    sf::RectangleShape dim(view.getSize());
    dim.setPosition(topLeft);
    dim.setFillColor(pauseDim);
    window.draw(dim);
    if (pausePanel != nullptr) {
        sf::RenderStates states;
        states.transform.translate(topLeft);
        pausePanel->draw(window, states, 0.f);
    }
}

void Application::applySceneView() {
    std::lock_guard<std::mutex> lock(viewMutex);
    if (appliedViewGeneration != viewGeneration) {
        window.setView(sharedView);
        appliedViewGeneration = viewGeneration;
    }
}

void Application::waitWhileWindowIsRemade() {
    std::unique_lock<std::mutex> lock(remakeMutex);
    if (!remakeAsked) {
        return;
    }
    window.setActive(false);
    renderWaiting = true;
    remakeSignal.notify_all();
    remakeSignal.wait(lock, [this] { return !remakeAsked; });
    renderWaiting = false;
    window.setActive(true);
    // The new window starts with its own default view.
    std::lock_guard<std::mutex> viewLock(viewMutex);
    appliedViewGeneration = viewGeneration - 1;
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
    beginInputTick();
    if (replayer != nullptr && (replayer->finished() || replayer->failed())) {
        // The recording is over: the last state stays on screen, the window's events still
        // close the program or leave the replay.
        pollEvents();
        inTick = false;
        if (replayer != nullptr && !replayEndReported) {
            replayEndReported = true;
            onReplayEnded();
        }
        return;
    }
    pollEvents();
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
    endInputTick();
}

void Application::beginInputTick() {
    inTick = true;
    tickKeys.fill(-1);
    joystickReads = 0;
    recorders.insert(recorders.end(), recordersToAdd.begin(), recordersToAdd.end());
    recordersToAdd.clear();
    if (replayToStart != nullptr) {
        replayer = replayToStart;
        replayToStart = nullptr;
        replayEndReported = false;
        liveFocus = focused;
        focused = replayer->header().focused;
        paused = false;
        Gamepad::PressTable presses{};
        for (const ReplayHeader::PressCount& press : replayer->header().pressCounts) {
            presses[press.pad][press.button] = press.count;
        }
        gamepad.restart(presses);
    }
}

void Application::endInputTick() {
    std::optional<std::uint64_t> hash;
    for (ReplayRecorder* recorder : recorders) {
        if (recorder->wantsHash() && !hash) {
            hash = stateHash();
        }
        recorder->endTick(recorder->wantsHash() ? hash : std::nullopt);
    }
    if (replayer != nullptr) {
        replayer->endTick([this] { return stateHash(); });
    }
    std::vector<ReplayRecorder*> finishing;
    finishing.swap(recordersToFinish);
    for (ReplayRecorder* recorder : finishing) {
        recorders.erase(std::remove(recorders.begin(), recorders.end(), recorder), recorders.end());
        recorder->finish(stateHash());
    }
    inTick = false;
}

void Application::addRecorder(ReplayRecorder* recorder) {
    if (recorder == nullptr) {
        return;
    }
    (inTick ? recordersToAdd : recorders).push_back(recorder);
}

void Application::removeRecorder(ReplayRecorder* recorder) {
    recorders.erase(std::remove(recorders.begin(), recorders.end(), recorder), recorders.end());
    recordersToFinish.erase(
        std::remove(recordersToFinish.begin(), recordersToFinish.end(), recorder),
        recordersToFinish.end());
    recordersToAdd.erase(std::remove(recordersToAdd.begin(), recordersToAdd.end(), recorder),
                         recordersToAdd.end());
}

void Application::finishRecorder(ReplayRecorder& recorder) {
    const bool wasRecording =
        std::find(recorders.begin(), recorders.end(), &recorder) != recorders.end();
    removeRecorder(&recorder);
    if (inTick && wasRecording) {
        // The tick under way is recorded to its end.
        recordersToFinish.push_back(&recorder);
        recorders.push_back(&recorder);
        return;
    }
    recorder.finish(stateHash());
}

void Application::startReplay(ReplayPlayer* replay) {
    if (replay == nullptr) {
        stopReplay();
        return;
    }
    replayToStart = replay;
    if (!inTick) {
        beginInputTick();
        inTick = false;
    }
}

void Application::stopReplay() {
    if (replayer != nullptr) {
        focused = liveFocus;
    }
    replayer = nullptr;
    replayToStart = nullptr;
    replayEndReported = false;
}

std::uint64_t Application::drawSeed() {
    if (replayer != nullptr) {
        return replayer->seed();
    }
    const std::uint64_t seed = liveSeeds ? liveSeeds() : seedFromRandomDevice();
    for (ReplayRecorder* recorder : recorders) {
        recorder->seed(seed);
    }
    return seed;
}

bool Application::logicKeyHeld(sf::Keyboard::Key key) {
    if (key < 0 || key >= sf::Keyboard::KeyCount) {
        return false;
    }
    signed char& known = tickKeys[static_cast<std::size_t>(key)];
    if (known < 0) {
        bool held = false;
        if (replayer != nullptr) {
            held = replayer->keyRead(key);
        } else {
            held = liveKeys ? liveKeys(key) : liveKeyboardHeld(key);
            for (ReplayRecorder* recorder : recorders) {
                recorder->keyRead(key, held);
            }
        }
        known = held ? 1 : 0;
    }
    return known == 1;
}

bool Application::liveKeyboardHeld(sf::Keyboard::Key key) const {
    // Without a window there is no keyboard to read: the keyboard belongs to the display the
    // window would be on, and a headless run may have none at all.
    return window.exists() && keyboard.isKeyPressed(key);
}

bool Application::transitionDrawn() {
    if (replayer != nullptr) {
        if (!replayer->transitionDone()) {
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
    const bool drawn = transition.drawn || headless();
    if (drawn) {
        for (ReplayRecorder* recorder : recorders) {
            recorder->transitionDone();
        }
    }
    return drawn;
}

JoystickReading Application::readJoystick(unsigned id) {
    const unsigned index = joystickReads++;
    if (replayer != nullptr) {
        return replayer->joystickRead(index, id);
    }
    JoystickReading reading = SystemJoystickSource().read(id);
    for (ReplayRecorder* recorder : recorders) {
        recorder->joystickRead(index, id, reading);
    }
    return reading;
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

void Application::pollEvents() {
    if (replayer != nullptr) {
        pollReplayEvents();
        return;
    }
    sf::Event event;
    while (window.isOpen() && window.pollEvent(event)) {
        handleEvent(event);
    }
    std::vector<sf::Event> queued;
    queued.swap(queuedEvents);
    for (const sf::Event& handed : queued) {
        handleEvent(handed);
    }
}

void Application::pollReplayEvents() {
    // The window's own events: only what concerns the window, or ends the replay.
    sf::Event event;
    while (window.isOpen() && window.pollEvent(event)) {
        if (event.type == sf::Event::Closed) {
            running = false;
        } else if (event.type == sf::Event::Resized) {
            windowResized(sf::Vector2u(event.size.width, event.size.height));
        } else if (event.type == sf::Event::KeyPressed && event.key.code == fullscreenKey) {
            setFullscreen(!fullscreen);
        } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape) {
            onReplayLeft();
            if (replayer == nullptr) {
                return;
            }
        }
    }
    if (replayer->finished() || replayer->failed()) {
        return;
    }
    // Then the recorded ones, with the pause changes they brought.
    while (replayer != nullptr) {
        switch (replayer->pending()) {
        case ReplayPlayer::Pending::Event: {
            const sf::Event recorded = replayer->takeEvent();
            replayingEvent = true;
            handleEvent(recorded);
            replayingEvent = false;
            break;
        }
        case ReplayPlayer::Pending::PauseOn:
        case ReplayPlayer::Pending::PauseOff: {
            const bool on = replayer->pending() == ReplayPlayer::Pending::PauseOn;
            replayer->takePause();
            setPaused(on);
            break;
        }
        case ReplayPlayer::Pending::Other:
            return;
        }
    }
}

void Application::handleEvent(const sf::Event& event) {
    if (!replayingEvent) {
        for (ReplayRecorder* recorder : recorders) {
            recorder->event(event);
        }
    }
    // A replayed event changes only the logic: the pause it brought is replayed on its own,
    // and the window and the keyboard are left as they are.
    const bool live = !replayingEvent;
    switch (event.type) {
    case sf::Event::Closed:
        running = false;
        break;
    case sf::Event::LostFocus:
        focused = false;
        if (live && pauseOnFocusLoss && root != nullptr && focusLossGraceTicks == 0) {
            setPaused(true);
        }
        break;
    case sf::Event::GainedFocus:
        focused = true;
        break;
    case sf::Event::Resized:
        windowResized(sf::Vector2u(event.size.width, event.size.height));
        break;
    case sf::Event::KeyPressed:
        if (live) {
            keyboard.keyPressed(event.key.code);
        }
        if (event.key.code >= 0 && event.key.code < sf::Keyboard::KeyCount) {
            tickKeys[static_cast<std::size_t>(event.key.code)] = 1;
        }
        if (focused) {
            handleKey(event.key);
        }
        break;
    case sf::Event::KeyReleased:
        if (live) {
            keyboard.keyReleased(event.key.code);
        }
        if (event.key.code >= 0 && event.key.code < sf::Keyboard::KeyCount) {
            tickKeys[static_cast<std::size_t>(event.key.code)] = 0;
        }
        break;
    case sf::Event::MouseButtonPressed:
        if (focused && !paused) {
            forEachListener(mouseListeners, [&](MouseListener* listener) {
                listener->mouseButtonPressed(event.mouseButton);
            });
        }
        break;
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
    case sf::Event::JoystickButtonPressed:
        if (gamepad.handleEvent(event) && live) {
            setPaused(!paused);
        }
        break;
    default:
        break;
    }
}

void Application::handleKey(const sf::Event::KeyEvent& key) {
    const bool live = !replayingEvent;
    if (std::find(pauseKeys.begin(), pauseKeys.end(), key.code) != pauseKeys.end()) {
        if (live) {
            setPaused(!paused);
        }
        return;
    }
    if (key.code == fullscreenKey) {
        if (live) {
            setFullscreen(!fullscreen);
        }
        return;
    }
    if (paused) {
        // Ends the program as the window's close button does.
        if (key.code == quitKey && live) {
            running = false;
        }
        return;
    }
    forEachListener(keyListeners, [&](KeyListener* listener) { listener->keyPressed(key); });
}

void Application::setPaused(bool pause) {
    if (paused == pause) {
        return;
    }
    for (ReplayRecorder* recorder : recorders) {
        recorder->pause(pause);
    }
    paused = pause;
    onPauseChanged(pause);
}

void Application::onPauseChanged(bool) {}

bool Application::loadPausePanel(const std::string& file) {
    auto panel = std::make_unique<Node>(&transition);
    if (loadNodeFile(panel.get(), file) == nullptr) {
        diagnostics() << "Pause panel '" << file
                      << "' could not be loaded; the paused picture is only dimmed" << std::endl;
        return false;
    }
    pausePanel = std::move(panel);
    return true;
}

void Application::windowResized(sf::Vector2u size) {
    logicView.setViewport(letterbox.viewport(size));
    publishView();
}

void Application::setSceneView(const sf::View& view) {
    logicView = view;
    logicView.setViewport(letterbox.viewport(window.getSize()));
    publishView();
}

void Application::publishView() {
    std::lock_guard<std::mutex> lock(viewMutex);
    sharedView = logicView;
    ++viewGeneration;
    if (!renderThreadRunning) {
        // No render thread owns the window's view: set it here.
        window.setView(sharedView);
        appliedViewGeneration = viewGeneration;
    }
}

sf::Vector2f Application::mapPixelToScene(sf::Vector2i pixel) const {
    return window.mapPixelToCoords(pixel, logicView);
}

void Application::setVerticalSyncEnabled(bool enabled) {
    verticalSync = enabled;
    window.setVerticalSyncEnabled(enabled);
}

void Application::setFullscreen(bool on) {
    if (on == fullscreen || headless()) {
        return;
    }
    std::unique_lock<std::mutex> lock(remakeMutex);
    const bool handOver = renderThreadRunning;
    if (handOver) {
        remakeAsked = true;
        remakeSignal.wait(lock, [this] { return renderWaiting || !renderThreadRunning; });
    }
    remakeWindow(on);
    if (handOver) {
        window.setActive(false);
        remakeAsked = false;
        remakeSignal.notify_all();
    }
}

void Application::remakeWindow(bool fullscreenWindow) {
    const std::string shown = windowTitle.empty() ? "Loading.." : windowTitle;
    if (fullscreenWindow) {
        windowedSize = window.getSize();
        windowedPosition = window.getPosition();
        window.create(sf::VideoMode::getDesktopMode(), shown, sf::Style::Fullscreen);
    } else {
        window.create(sf::VideoMode(windowedSize.x, windowedSize.y, 32), shown, sf::Style::Default);
        window.setPosition(windowedPosition);
    }
    window.setVerticalSyncEnabled(verticalSync);
    fullscreen = fullscreenWindow;
    focusLossGraceTicks = kFocusLossGraceTicks;
    windowResized(window.getSize());
}

void Application::updateTitle() {
    const int frames = frameCount.exchange(0);
    windowTitle =
        title + "   " + std::to_string(frames) + " FPS " + std::to_string(tickCount) + " TPS";
    window.setTitle(windowTitle);
    tickCount = 0;
}

} // namespace zeph
