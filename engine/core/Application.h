#pragma once

#include "engine/core/AppWindow.h"
#include "engine/core/FullscreenSwitch.h"
#include "engine/core/Letterbox.h"
#include "engine/core/PauseScreen.h"
#include "engine/core/SceneTransition.h"
#include "engine/core/TickClock.h"
#include "engine/core/ViewPublisher.h"
#include "engine/core/input/Gamepad.h"
#include "engine/core/input/InputListeners.h"
#include "engine/core/input/LogicInput.h"
#include "engine/nodes/audio/Mixer.h"
#include "engine/scene/UniformRandom.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zeph {

class Node;
class ReplayPlayer;
class ReplayRecorder;
struct ReplayHeader;

// Owns the window and runs the scene on two threads: the calling (main) thread runs the fixed
// 60 Hz logic loop, a render thread draws the tree as fast as vertical synchronisation allows.
// Everything the logic takes from outside comes through `input`; the pause screen, the full
// screen switch and the view handed to the render thread have classes of their own.
class Application {
public:
    // Whether the application opens its window. A headless one opens none, loads no graphics
    // driver and plays no sound: it runs the logic alone, tick by tick through runTick (a
    // recording replayed as fast as the machine allows).
    enum class Display { Window, Headless };

    // Shows the scene through a view of `viewSize` pixels, the size the window opens at; the
    // view keeps that extent however the window is resized, letterboxed. A size without area
    // is refused with one line, and the default is used. `tickClock` paces the logic loop; null
    // means the system clock. Not owned.
    explicit Application(sf::Vector2u viewSize, TickClock* tickClock = nullptr,
                         Display display = Display::Window);
    // The same with the default view size.
    explicit Application(TickClock* tickClock = nullptr, Display display = Display::Window);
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
    // Called once per logic tick, after the tree's update (paused ticks too, which update no
    // tree).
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

    // --- Pause, window shape and full screen (logic thread unless said otherwise)
    // Stops or restarts the scene: while paused no tick reaches the tree (no physics, timers,
    // spawning or particles), frames are drawn with a frame time of 0 (animations hold their
    // frame), dimmed, with the pause screen's panel over them. Calls onPauseChanged when the state
    // changes.
    void setPaused(bool pause);
    bool isPaused() const { return paused; }
    // Switches between a window of the desktop's size without decorations and the window it
    // was before, keeping the scene's view letterboxed. While run() lasts the render thread
    // waits at the start of a frame while the window is made anew.
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreenSwitch.on(); }
    // Turns vertical synchronisation on or off, also for windows made later by setFullscreen.
    void setVerticalSyncEnabled(bool enabled) { fullscreenSwitch.setVerticalSyncEnabled(enabled); }
    // The window was resized to `size` pixels: the scene keeps its extent, letterboxed.
    void windowResized(sf::Vector2u size) { view.windowResized(size); }
    // Where a window pixel (a mouse position) lies in the scene, through the letterboxed view.
    sf::Vector2f mapPixelToScene(sf::Vector2i pixel) const { return view.mapPixelToScene(pixel); }
    // The view the scene is shown through, as the logic thread last set it.
    sf::View sceneView() const { return view.sceneView(); }
    // Shows the part of the scene `view` covers (its centre, size and rotation; its viewport is
    // the letterbox's). Logic thread, or the owner before run(); the render thread takes it
    // over at the start of its next frame.
    void setSceneView(const sf::View& shown) { view.setSceneView(shown); }
    // Loads the panel shown over the dimmed picture while paused from a node file; false (and
    // no panel, the picture is still dimmed) when it cannot be loaded. Before run().
    bool loadPausePanel(const std::string& file) {
        return pauseScreen.loadPanel(file, &transition);
    }
    // Called after the pause state changed, on the logic thread; empty here.
    virtual void onPauseChanged(bool nowPaused);

    // Length of one logic tick: 1/60 s in single precision, whole microseconds.
    static const sf::Time step;
    // The view size of an application made without one: 1024 x 576 pixels.
    static const sf::Vector2u defaultViewSize;
    // The size in pixels of the view the scene is shown through, as chosen when made.
    sf::Vector2u viewSize() const { return chosenViewSize; }

    // --- Record and replay (logic thread)
    // Everything the logic takes from outside goes through `input` (see LogicInput): the
    // seeds of new random sources, the keys and the mouse it reads, the events it handles, the
    // joysticks, the pause, the transition's blank frame and the scene changes. Recorders
    // write it down; a replay hands it back instead of the window, the keyboard, the mouse and
    // the random device. The members below reach it.
    bool headless() const { return display == Display::Headless; }
    // Records from the start of the next tick (at once between ticks) until removed; not
    // owned, removed by its owner before it goes away.
    void addRecorder(ReplayRecorder* recorder) { input.addRecorder(recorder); }
    void removeRecorder(ReplayRecorder* recorder) { input.removeRecorder(recorder); }
    // Ends `recorder`'s recording with the state hash and stops recording into it; during a
    // tick, at the tick's end (the tick is recorded whole).
    void finishRecorder(ReplayRecorder& recorder) { input.finishRecorder(recorder, stateHash()); }
    // Plays `replay` from the start of the next tick (at once between ticks): the root then
    // must be the scene the recording started from. While it plays, the window's own input
    // reaches the logic no more: Closed still ends the program, Escape calls onReplayLeft
    // (and is used up: its repeats until it is released reach nothing).
    // Not owned; null (or stopReplay) goes back to live input at once, running, unpaused.
    void startReplay(ReplayPlayer* replay);
    void stopReplay();
    // The replay playing (or about to), or null.
    ReplayPlayer* replay() const { return input.replay(); }
    // A seed for a new random source: the random device's (or liveSeeds'), or the recording's.
    std::uint64_t drawSeed() { return input.seed(); }
    // Hands `event` in as if the window had sent it: handled at the next tick's poll, after
    // the window's own. For scripted players and tests; logic thread.
    void queueEvent(const sf::Event& event) { input.queueEvent(event); }
    // Whether `key` is held as the logic sees it in this tick (LogicInput::keyHeld).
    bool logicKeyHeld(sf::Keyboard::Key key) { return input.keyHeld(key); }
    // Whether the transition's blank frame has been drawn, as the logic may act on it now.
    bool transitionDrawn();
    // The hash of the running state that recordings keep and replays compare (see
    // hashSceneState); games add their own state.
    virtual std::uint64_t stateHash() const;
    // Called once when the replay has played every tick, or stopped on a difference; ends
    // the program by default.
    virtual void onReplayEnded();
    // Called when Escape is pressed during a replay; ends the program by default.
    virtual void onReplayLeft();
    // Render thread: draws what the application lays over the scene (never part of the
    // scene's state), after the scene and before the pause layer; `topLeft` is the view's
    // top-left corner. Nothing here.
    virtual void drawOverlay(sf::RenderTarget& target, sf::Vector2f topLeft);

protected:
    // The render thread's loop, started by run: frames until `running` is cleared.
    void renderLoop();
    // The logic loop run runs on the calling thread: paced ticks until `running` is cleared.
    void logicLoop();

private:
    // The root's update for one tick, or the retirement of a dead root.
    void updateScene();
    // Whether there is a window. First, so that the scenes below see it while they are made.
    Display display;
    // The view's size in pixels; before the members sized from it.
    sf::Vector2u chosenViewSize;
    // Threads of the process before the window was made; the ones the window's graphics
    // context starts are drawing threads. Declared before `window` so that it is filled first.
    std::vector<long> threadsBeforeWindow;
    // Render textures waiting for the render thread to destroy them, and whether its loop runs.
    // Declared before the scenes below, whose destruction may still hand textures in.
    std::mutex releaseMutex;
    std::vector<std::unique_ptr<sf::RenderTexture>> texturesToRelease;
    std::atomic<bool> renderThreadRunning{false};

public:
    // --- Sound ---
    // Plays every sound of the scenes, with the master, music and effects volumes and mute
    // (for settings screens: setMasterVolume, setGroupVolume, setMuted, pauseAll, resumeAll).
    // Logic thread only. Declared before the scenes so that it outlives the ones the
    // transition still deletes.
    zeph::Mixer mixer;

    // --- Window and scene ---
    // The only window, opened at the view's size; owned. Events are polled on the logic thread; its
    // graphics context belongs to the render thread while run() lasts.
    AppWindow window{chosenViewSize};
    // The scene's extent and how it is fitted into the window. Declared before the scenes
    // below, whose layers size themselves from the view.
    zeph::Letterbox letterbox{sf::Vector2f(chosenViewSize)};

private:
    // The view handed to the render thread.
    ViewPublisher view{window, letterbox, renderThreadRunning};

public:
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
    // The one way in for what the logic takes from outside: fed by the window or a replay,
    // with the recorders as taps (see LogicInput). Logic thread.
    LogicInput input{window, view};
    // Gamepads: fed with the joystick events and refreshed every tick, paused or not.
    zeph::Gamepad gamepad;

    // --- Comforts
    // Keys that pause and resume, the key that ends the program while paused and the one that
    // toggles full screen; these never reach keyListeners. Set by the owner before run().
    std::vector<sf::Keyboard::Key> pauseKeys{sf::Keyboard::P, sf::Keyboard::Escape};
    sf::Keyboard::Key quitKey = sf::Keyboard::Q;
    sf::Keyboard::Key fullscreenKey = sf::Keyboard::F11;
    // Whether losing the input focus pauses a running scene; off unless the owner turns it on
    // (the game does, from its settings), so that tools and tests keep ticking in the
    // background. Set by the owner before run().
    bool pauseOnFocusLoss = false;
    // Colour of the bars beside a letterboxed scene.
    sf::Color barColor = sf::Color::Black;
    // Folder where the scene's editing nodes write what the user saves (the object placer's
    // out.json); empty for the working directory. A program that reads its data from another
    // folder than the one it was started in sets it (DataDirectory::outputFolder) before run().
    std::string outputFolder;

private:
    // `size`, or the default with one line when it has no area.
    static sf::Vector2u usableViewSize(sf::Vector2u size);
    // What the application does with the input it pulls from `input` (ApplicationInput.cpp).
    void pollInput();
    void logicEvent(const sf::Event& event, bool live);
    void windowEventInReplay(const sf::Event& event);
    void replayStarts(const ReplayHeader& header);
    void handleKey(const sf::Event::KeyEvent& key, bool live);
    void handleFocusLoss(bool live);
    // A pause key or the pad's Start: pauses or resumes, except into a pause while a scene
    // switch waits for its blank frame.
    void togglePauseByUser();
    void updateTitle();
    // Render thread: destroys the textures handed to releaseOnRenderThread.
    void releasePendingTextures();

    std::unique_ptr<TickClock> ownClock;
    TickClock* tickClock;
    std::string windowTitle;

    std::atomic<bool> paused{false};
    // Ticks left during which a lost focus does not pause: making the window anew moves the
    // focus about for a moment.
    int focusLossGraceTicks = 0;
    // The window's focus before a replay set the recorded one.
    bool liveFocus = true;
    FullscreenSwitch fullscreenSwitch{window, renderThreadRunning, chosenViewSize};

public:
    // Dimmed picture and panel while paused (pauseScreen.dim, pauseScreen.panel); the panel's
    // world is the transition. Drawn by the render thread only.
    PauseScreen pauseScreen;
};

} // namespace zeph
