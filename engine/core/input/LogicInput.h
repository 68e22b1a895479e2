#pragma once

#include "engine/core/input/Gamepad.h"
#include "engine/core/input/KeyboardState.h"
#include "engine/core/input/MouseReading.h"
#include "engine/scene/UniformRandom.h"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zeph {

class AppWindow;
class ReplayPlayer;
class ReplayRecorder;
class ViewPublisher;

// One thing a tick's poll hands the logic, in the order the logic takes it.
struct InputItem {
    // What the item is, and so which of its fields count.
    enum class Kind {
        // An event for the logic: the window's (`live`) or a recorded one.
        Event,
        // A window event while a replay plays: only what concerns the window or leaves the
        // replay is to be acted on.
        WindowEvent,
        // A pause change the recording holds here (`pauseOn`).
        Pause,
    };
    // What the item is.
    Kind kind = Kind::Event;
    // The event, for Event and WindowEvent.
    sf::Event event{};
    // Whether the event came from the window now (false: from the replay).
    bool live = true;
    // For Pause: whether the recording paused (true) or resumed (false) here.
    bool pauseOn = false;
};

// The one way in for everything the logic takes from outside: the window's events, the keys
// and the mouse it reads, the joysticks, the seeds of new random sources and the transition's
// blank frame. It is fed either by the window (live) or by a ReplayPlayer; every
// ReplayRecorder added is a tap that writes down what the live input handed the logic. It
// calls nothing of the logic: the application pulls the tick's items (next) and hands them
// on, and the logic reads keys and the mouse from it. Logic thread only.
//
// Within a tick a key, the mouse and a joystick read the same each time: the first reading is
// the one recorded and replayed, changed only by the events handled since.
class LogicInput {
public:
    // Reads `window` (which may have none) and maps its mouse through `view`; neither is
    // owned, both outlive this.
    LogicInput(AppWindow& window, const ViewPublisher& view);
    LogicInput(const LogicInput&) = delete;
    LogicInput& operator=(const LogicInput&) = delete;

    // --- The tick
    // Starts a tick: readings are taken anew, recorders added during the last one start, a
    // replay asked for starts; true when one did (playing() is it).
    bool beginTick();
    // The tick's next item, false when there is none left: live, the window's events and then
    // the queued ones; during a replay, the window's and the queued ones as window events,
    // then the recorded events with their pause changes. Once the replay has been left (or
    // started) within the tick, the rest waits for the next tick.
    bool next(InputItem& item);
    // Closes the tick for the recorders (with the state hash `hash` when they want it) and the
    // replay, and finishes the recorders asked to finish in it.
    void endTick(const std::function<std::uint64_t()>& hash);
    // Closes a tick that nothing was recorded or replayed in (a replay that is over).
    void endTickUnrecorded() { tickUnderWay = false; }
    // Whether a tick is under way.
    bool inTick() const { return tickUnderWay; }

    // --- Live input
    // Takes in an event from the window as the tick's poll does: recorded and applied to the
    // keys; false (and nothing done) for a press of a spent key, which the logic must not see.
    bool admit(const sf::Event& event);
    // Hands `event` in as if the window had sent it, at the next tick's poll after the
    // window's own. For scripted players and tests.
    void queueEvent(const sf::Event& event) { queuedEvents.push_back(event); }
    // Uses up the press of `key` being handled: its repeats and presses until it is released
    // (or the focus changes) reach nothing. The key that leaves a replay is used once.
    void spendKey(sf::Keyboard::Key key);
    // Where live seeds, key readings and mouse readings come from instead of the random
    // device, the keyboard and the mouse when set: scripted players and tests.
    SeedSource liveSeeds;
    std::function<bool(sf::Keyboard::Key)> liveKeys;
    std::function<WindowMouse()> liveMouse;
    // The keyboard's real-time state; sampled in the background while the application runs.
    KeyboardState keyboard;

    // --- What the logic reads
    // Whether `key` is held in this tick (see the class comment). Without a window and
    // without liveKeys no key is held.
    bool keyHeld(sf::Keyboard::Key key);
    // The mouse in this tick; without a window and without liveMouse there is none (present
    // false). Outside a tick it is read afresh and not recorded.
    SceneMouse mouse();
    // A seed for a new random source.
    std::uint64_t seed();
    // The reading of pad `id`, numbered within the tick for the recording.
    JoystickReading joystick(unsigned id);
    // Whether the transition's blank frame counts as drawn in this tick: `drawnHere` live,
    // the recording's answer in a replay.
    bool transitionDrawn(bool drawnHere);
    // setScene was called.
    void sceneChange();
    // The pause changed (recorded).
    void pauseChanged(bool on);
    // A joystick source reading through this input; for the application's gamepad.
    std::unique_ptr<JoystickSource> joystickSource();

    // --- Recording
    // Records from the start of the next tick (at once between ticks) until removed; not
    // owned.
    void addRecorder(ReplayRecorder* recorder);
    void removeRecorder(ReplayRecorder* recorder);
    // Ends `recorder`'s recording with the state hash; during a tick, at its end.
    void finishRecorder(ReplayRecorder& recorder, std::uint64_t hashNow);

    // --- Replay
    // Plays `replay` from the start of the next tick (at once between ticks: then true, it
    // started); not owned.
    bool startReplay(ReplayPlayer* replay);
    // Back to live input at once; true when a replay was playing.
    bool stopReplay();
    // The replay playing (or about to), or null.
    ReplayPlayer* replay() const { return replayer != nullptr ? replayer : replayToStart; }
    // The replay playing, or null.
    ReplayPlayer* playing() const { return replayer; }
    // Whether the replay playing has played every tick or stopped on a difference.
    bool replayOver() const;
    // True once for each replay that is over: the moment to report it.
    bool takeReplayEnd();

private:
    class Source;
    // Where the tick's poll has got to.
    enum class Phase { LiveWindow, LiveQueued, ReplayWindow, ReplayQueued, Recorded, Done };

    bool nextLive(InputItem& item);
    bool nextInReplay(InputItem& item);
    bool nextRecorded(InputItem& item);
    // The queued events, taken once per tick; false when none is left.
    bool nextQueued(sf::Event& event);
    // Applies `event` to the tick's keys and the keyboard (when `live`).
    void apply(const sf::Event& event, bool live);
    void setTickKey(sf::Keyboard::Key key, bool held);
    bool spent(const sf::Event& event);
    bool liveKeyHeld(sf::Keyboard::Key key) const;
    SceneMouse liveSceneMouse() const;

    AppWindow& window;
    const ViewPublisher& view;
    Phase phase = Phase::Done;
    std::vector<sf::Event> polledQueue;
    std::size_t polledQueueAt = 0;
    std::vector<ReplayRecorder*> recorders;
    std::vector<ReplayRecorder*> recordersToAdd;
    std::vector<ReplayRecorder*> recordersToFinish;
    std::vector<sf::Event> queuedEvents;
    ReplayPlayer* replayer = nullptr;
    ReplayPlayer* replayToStart = nullptr;
    bool replayEndReported = false;
    bool tickUnderWay = false;
    // First readings of keys in this tick: -1 not read yet, else 0 or 1.
    std::array<signed char, sf::Keyboard::KeyCount> tickKeys{};
    // The mouse's first reading in this tick, once taken.
    SceneMouse tickMouse;
    bool mouseRead = false;
    // Joystick readings taken in this tick, numbered for the recording.
    unsigned joystickReads = 0;
    // The key whose press was used up, until released; KeyCount when none.
    sf::Keyboard::Key spentKey = sf::Keyboard::KeyCount;
};

} // namespace zeph
