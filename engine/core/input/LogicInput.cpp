/*
 * Stands between the input devices and the game logic, so that a tick can be played live, recorded
 * or replayed. beginTick opens a tick, next hands out its events until it returns false, the
 * readings are answered in between, and endTick closes it. With a replayer set, readings come from
 * the recording; otherwise they come from the devices and are passed to each recorder. Key and
 * mouse readings are cached for the tick. Recorders added and replays started during a tick wait
 * for the next beginTick.
 */
#include "engine/core/input/LogicInput.h"

#include "engine/core/AppWindow.h"
#include "engine/core/ViewPublisher.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"

#include <SFML/Window/Mouse.hpp>
#include <algorithm>
#include <optional>

namespace zeph {

namespace {
template <typename T> void eraseAll(std::vector<T*>& entries, T* entry) {
    entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
}

bool validKey(sf::Keyboard::Key key) {
    return key >= 0 && key < sf::Keyboard::KeyCount;
}
} // namespace

// The gamepad's readings go through the input, which records or replays them.
class LogicInput::Source : public JoystickSource {
public:
    explicit Source(LogicInput& input) : input(input) {}
    JoystickReading read(unsigned id) override { return input.joystick(id); }

private:
    LogicInput& input;
};

LogicInput::LogicInput(AppWindow& window, const ViewPublisher& view) : window(window), view(view) {
    // In `tickKeys`, -1 means not asked yet in this tick, 0 released and 1 held.
    tickKeys.fill(-1);
}

// The returned source keeps a reference to this input and must not outlive it.
std::unique_ptr<JoystickSource> LogicInput::joystickSource() {
    return std::make_unique<Source>(*this);
}

// Forgets the last tick's readings, then takes in whatever waited for a tick boundary. Returns
// true only for the tick in which a replay takes over.
bool LogicInput::beginTick() {
    tickUnderWay = true;
    tickKeys.fill(-1);
    mouseRead = false;
    joystickReads = 0;
    recorders.insert(recorders.end(), recordersToAdd.begin(), recordersToAdd.end());
    recordersToAdd.clear();
    const bool replayStarts = replayToStart != nullptr;
    if (replayStarts) {
        replayer = replayToStart;
        replayToStart = nullptr;
        replayEndReported = false;
    }
    phase = replayer != nullptr ? Phase::ReplayWindow : Phase::LiveWindow;
    return replayStarts;
}

// `hash` is called only when needed, and its result is shared: if two of three recorders want it,
// it is computed once for both.
void LogicInput::endTick(const std::function<std::uint64_t()>& hash) {
    std::optional<std::uint64_t> tickHash;
    for (ReplayRecorder* recorder : recorders) {
        if (recorder->wantsHash() && !tickHash) {
            tickHash = hash();
        }
        recorder->endTick(recorder->wantsHash() ? tickHash : std::nullopt);
    }
    if (replayer != nullptr) {
        replayer->endTick(hash);
    }
    // Recorders finish after their endTick above, so the closing tick is complete in the
    // recording.
    std::vector<ReplayRecorder*> finishing;
    finishing.swap(recordersToFinish);
    for (ReplayRecorder* recorder : finishing) {
        eraseAll(recorders, recorder);
        recorder->finish(hash());
    }
    tickUnderWay = false;
}

// ----- Events

bool LogicInput::next(InputItem& item) {
    // `phase` remembers the current source between calls. Live ticks go from window to queue;
    // replay ticks go from window to queue to recorded events.
    switch (phase) {
    case Phase::LiveWindow:
    case Phase::LiveQueued:
        return nextLive(item);
    case Phase::ReplayWindow:
    case Phase::ReplayQueued:
        return nextInReplay(item);
    case Phase::Recorded:
        return nextRecorded(item);
    case Phase::Done:
        break;
    }
    return false;
}

bool LogicInput::nextLive(InputItem& item) {
    item.kind = InputItem::Kind::Event;
    item.live = true;
    // A replay started within the tick plays from the next one.
    while (replayer == nullptr) {
        if (phase == Phase::LiveWindow) {
            if (!window.isOpen() || !window.pollEvent(item.event)) {
                phase = Phase::LiveQueued;
                continue;
            }
        } else if (!nextQueued(item.event)) {
            break;
        }
        // A refused event is swallowed, and the loop goes on to the next one.
        if (admit(item.event)) {
            return true;
        }
    }
    phase = Phase::Done;
    return false;
}

// During a replay, real events are handed out as WindowEvent and neither recorded nor applied, so
// a real key press leaves the replayed readings alone. Recorded events follow once window and
// queue are empty.
bool LogicInput::nextInReplay(InputItem& item) {
    item.kind = InputItem::Kind::WindowEvent;
    item.live = true;
    // Once a window event has left the replay, the rest waits for the next tick's live poll.
    while (replayer != nullptr) {
        if (phase == Phase::ReplayWindow) {
            if (!window.isOpen() || !window.pollEvent(item.event)) {
                phase = Phase::ReplayQueued;
                continue;
            }
        } else if (!nextQueued(item.event)) {
            phase = replayOver() ? Phase::Done : Phase::Recorded;
            return nextRecorded(item);
        }
        if (!spent(item.event)) {
            return true;
        }
    }
    phase = Phase::Done;
    return false;
}

bool LogicInput::nextRecorded(InputItem& item) {
    // Testing the phase first keeps a replay that is over from being asked for more. Any pending
    // entry other than an event or a pause ends this tick's events and is left where it is.
    const ReplayPlayer::Pending pending = phase == Phase::Recorded && replayer != nullptr
                                              ? replayer->pending()
                                              : ReplayPlayer::Pending::Other;
    switch (pending) {
    case ReplayPlayer::Pending::Event:
        item.kind = InputItem::Kind::Event;
        item.live = false;
        item.event = replayer->takeEvent();
        apply(item.event, false);
        return true;
    case ReplayPlayer::Pending::PauseOn:
    case ReplayPlayer::Pending::PauseOff:
        item.kind = InputItem::Kind::Pause;
        item.live = false;
        item.pauseOn = pending == ReplayPlayer::Pending::PauseOn;
        replayer->takePause();
        return true;
    case ReplayPlayer::Pending::Other:
        break;
    }
    phase = Phase::Done;
    return false;
}

bool LogicInput::nextQueued(sf::Event& event) {
    // A new batch is taken only when the previous one is used up. With three events the index runs
    // to 3; the fourth call then clears the batch and returns false. A batch cut short continues
    // at its index later.
    if (polledQueueAt == 0 && polledQueue.empty()) {
        // Events queued while these are handled come at the next tick.
        polledQueue.swap(queuedEvents);
    }
    if (polledQueueAt >= polledQueue.size()) {
        polledQueue.clear();
        polledQueueAt = 0;
        return false;
    }
    event = polledQueue[polledQueueAt++];
    return true;
}

// Spent presses are dropped before the recorders see them, so a replay does not contain them
// either.
bool LogicInput::admit(const sf::Event& event) {
    if (spent(event)) {
        return false;
    }
    for (ReplayRecorder* recorder : recorders) {
        recorder->event(event);
    }
    apply(event, true);
    return true;
}

// Brings the tick's cached readings in line with an event before it is handed out, so that whoever
// handles a press also reads the key as held.
void LogicInput::apply(const sf::Event& event, bool live) {
    switch (event.type) {
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased: {
        const bool pressed = event.type == sf::Event::KeyPressed;
        if (live) {
            // A replayed key changes the logic's readings, never the real keyboard's.
            pressed ? keyboard.keyPressed(event.key.code) : keyboard.keyReleased(event.key.code);
        }
        setTickKey(event.key.code, pressed);
        break;
    }
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        // Before the first mouse reading there is no cached state to correct. Button 2 is bit 4: a
        // press turns buttons 1 into 5, and its release turns them back into 1.
        if (mouseRead && event.mouseButton.button >= 0 && event.mouseButton.button < 7) {
            const auto bit = static_cast<std::uint8_t>(1u << event.mouseButton.button);
            const bool pressed = event.type == sf::Event::MouseButtonPressed;
            tickMouse.buttons = pressed ? (tickMouse.buttons | bit) : (tickMouse.buttons & ~bit);
        }
        break;
    default:
        break;
    }
}

void LogicInput::setTickKey(sf::Keyboard::Key key, bool held) {
    if (validKey(key)) {
        // From here keyHeld answers from the cache without a recorded reading; a replay reaches
        // the same value by applying the recorded event.
        tickKeys[static_cast<std::size_t>(key)] = held ? 1 : 0;
    }
}

void LogicInput::spendKey(sf::Keyboard::Key key) {
    // KeyCount stands for no spent key, so passing an invalid key clears the current one.
    spentKey = validKey(key) ? key : sf::Keyboard::KeyCount;
}

// Has a side effect, so each event must be passed once and in order. After a key is spent, its
// repeated presses are dropped, its release is let through and ends the state, and the next press
// counts again.
bool LogicInput::spent(const sf::Event& event) {
    if (spentKey == sf::Keyboard::KeyCount) {
        return false;
    }
    switch (event.type) {
    case sf::Event::KeyPressed:
        // Held down, the key repeats: every press until its release is the same one.
        return event.key.code == spentKey;
    case sf::Event::KeyReleased:
        if (event.key.code == spentKey) {
            spentKey = sf::Keyboard::KeyCount;
        }
        return false;
    case sf::Event::LostFocus:
    case sf::Event::GainedFocus:
        // Its release may have gone to another window.
        spentKey = sf::Keyboard::KeyCount;
        return false;
    default:
        return false;
    }
}

// ----- Readings

bool LogicInput::keyHeld(sf::Keyboard::Key key) {
    if (!validKey(key)) {
        return false;
    }
    signed char& known = tickKeys[static_cast<std::size_t>(key)];
    // Only the first question about a key in a tick reaches the replayer or the device. A
    // recording thus holds at most one reading per key and tick, and a replay must ask in the same
    // way.
    if (known < 0) {
        bool held = false;
        if (replayer != nullptr) {
            held = replayer->keyRead(key);
        } else {
            // A `liveKeys` function, when set, replaces the real keyboard entirely.
            held = liveKeys ? liveKeys(key) : liveKeyHeld(key);
            for (ReplayRecorder* recorder : recorders) {
                recorder->keyRead(key, held);
            }
        }
        known = held ? 1 : 0;
    }
    return known == 1;
}

bool LogicInput::liveKeyHeld(sf::Keyboard::Key key) const {
    // Without a window there is no keyboard to read: the keyboard belongs to the display the
    // window would be on, and a headless run may have none at all.
    return window.exists() && keyboard.isKeyPressed(key);
}

SceneMouse LogicInput::mouse() {
    if (!tickUnderWay) {
        // Read between ticks (a node stepped by hand): nothing to record or replay.
        return replayer != nullptr ? tickMouse : liveSceneMouse();
    }
    // The position stays fixed for the rest of the tick, while button events still update the
    // cached buttons.
    if (!mouseRead) {
        if (replayer != nullptr) {
            tickMouse = replayer->mouseRead();
        } else {
            tickMouse = liveSceneMouse();
            for (ReplayRecorder* recorder : recorders) {
                recorder->mouseRead(tickMouse);
            }
        }
        mouseRead = true;
    }
    return tickMouse;
}

// Uses `liveMouse` if set, else the window's mouse; with neither, the result is a default
// SceneMouse. Pixels are converted through the view, so the scene position depends on the view at
// the time of the call.
SceneMouse LogicInput::liveSceneMouse() const {
    WindowMouse raw;
    if (liveMouse) {
        raw = liveMouse();
    } else if (window.exists()) {
        raw.pixel = sf::Mouse::getPosition(window.get());
        for (int button = 0; button < sf::Mouse::ButtonCount; ++button) {
            if (sf::Mouse::isButtonPressed(static_cast<sf::Mouse::Button>(button))) {
                raw.buttons = static_cast<std::uint8_t>(raw.buttons | (1u << button));
            }
        }
    } else {
        return {};
    }
    return {true, view.mapPixelToScene(raw.pixel), raw.buttons};
}

// Unlike keys, seeds are not cached: each call draws and records a new one, or takes one from the
// replay.
std::uint64_t LogicInput::seed() {
    if (replayer != nullptr) {
        return replayer->seed();
    }
    const std::uint64_t drawn = liveSeeds ? liveSeeds() : seedFromRandomDevice();
    for (ReplayRecorder* recorder : recorders) {
        recorder->seed(drawn);
    }
    return drawn;
}

JoystickReading LogicInput::joystick(unsigned id) {
    // Numbers the reads within a tick from 0, live and replayed alike, so the third read is
    // matched by index 2 together with its id.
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

bool LogicInput::transitionDrawn(bool drawnHere) {
    // A replay ignores `drawnHere` and goes by the recording, so the logic moves on when the
    // recorded run did.
    if (replayer != nullptr) {
        return replayer->transitionDone();
    }
    if (drawnHere) {
        for (ReplayRecorder* recorder : recorders) {
            recorder->transitionDone();
        }
    }
    return drawnHere;
}

void LogicInput::sceneChange() {
    if (replayer != nullptr) {
        replayer->sceneChange();
    }
    for (ReplayRecorder* recorder : recorders) {
        recorder->sceneChange();
    }
}

// The replayer is not told: recorded pauses come out of next as items of their own.
void LogicInput::pauseChanged(bool on) {
    for (ReplayRecorder* recorder : recorders) {
        recorder->pause(on);
    }
}

// ----- Recording and replay

void LogicInput::addRecorder(ReplayRecorder* recorder) {
    // A recorder added during a tick waits, so that its recording does not begin with half a tick.
    if (recorder != nullptr) {
        (tickUnderWay ? recordersToAdd : recorders).push_back(recorder);
    }
}

// The lists hold plain pointers they do not own, so all three must let go of a recorder before it
// is destroyed.
void LogicInput::removeRecorder(ReplayRecorder* recorder) {
    eraseAll(recorders, recorder);
    eraseAll(recordersToFinish, recorder);
    eraseAll(recordersToAdd, recorder);
}

void LogicInput::finishRecorder(ReplayRecorder& recorder, std::uint64_t hashNow) {
    // Must be checked before the removal below. A recorder still waiting to be added was not
    // recording and finishes at once with `hashNow`; one put off to endTick gets a hash taken
    // there instead.
    const bool wasRecording =
        std::find(recorders.begin(), recorders.end(), &recorder) != recorders.end();
    removeRecorder(&recorder);
    if (tickUnderWay && wasRecording) {
        // The tick under way is recorded to its end.
        recordersToFinish.push_back(&recorder);
        recorders.push_back(&recorder);
        return;
    }
    recorder.finish(hashNow);
}

bool LogicInput::startReplay(ReplayPlayer* replay) {
    if (replay == nullptr) {
        stopReplay();
        return false;
    }
    replayToStart = replay;
    if (tickUnderWay) {
        return false;
    }
    // Between ticks, beginTick is borrowed to put the replay in place at once. The tick is then
    // closed again, with the phase at Done so that next yields nothing until a real tick begins.
    const bool started = beginTick();
    tickUnderWay = false;
    phase = Phase::Done;
    return started;
}

// Takes effect at once, even within a tick, and also drops a replay still waiting to start, though
// only one already playing makes the result true.
bool LogicInput::stopReplay() {
    const bool wasPlaying = replayer != nullptr;
    replayer = nullptr;
    replayToStart = nullptr;
    replayEndReported = false;
    return wasPlaying;
}

bool LogicInput::replayOver() const {
    return replayer != nullptr && (replayer->finished() || replayer->failed());
}

// Reports the end of a replay once, whether it finished or failed. The replayer stays set, and
// readings keep going to it, until it is stopped or replaced.
bool LogicInput::takeReplayEnd() {
    if (!replayOver() || replayEndReported) {
        return false;
    }
    replayEndReported = true;
    return true;
}

} // namespace zeph
