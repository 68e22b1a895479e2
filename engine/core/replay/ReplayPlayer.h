#pragma once

#include "engine/core/replay/ReplayFormat.h"

#include <SFML/Window/Keyboard.hpp>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeph {

// The most a replay may hold, some ten hours of play; a file beyond any of them is refused
// before anything plays, so that what a file claims cannot take the machine's memory (every
// item kept costs 16 bytes, an event 28, a joystick reading 68: some 450 MB at most).
struct ReplayLimits {
    std::uint64_t bytes = std::uint64_t{1} << 26;
    // Ten hours at 60 ticks a second.
    std::uint64_t ticks = 2160000;
    std::uint64_t items = std::uint64_t{1} << 24;
    std::uint64_t events = std::uint64_t{1} << 20;
    std::uint64_t joystickReadings = std::uint64_t{1} << 20;
};

// Plays a recording back to the application: hands out the seeds, key readings, events, pause
// changes, joystick readings and the transition's frame in the order they were recorded, and
// notices when the logic asks for something the recording does not hold next (the replay has
// diverged). Logic thread only.
//
// load() reads and checks the whole file first (format, checksum, structure), so that a bad
// file is refused before anything plays.
class ReplayPlayer {
public:
    // What the next item of the current tick is, for the event loop.
    enum class Pending { Event, PauseOn, PauseOff, Other };

    // Reads and checks `path`; false with error() naming what is wrong (one line).
    bool load(const std::string& path);
    // The same for bytes in memory; `name` is used in messages.
    bool loadBytes(std::vector<std::uint8_t> bytes, const std::string& name);
    // What a replay may hold; set before load().
    ReplayLimits limits;
    // Why the last load failed, or why the replay stopped.
    const std::string& error() const { return message; }

    const ReplayHeader& header() const { return head; }
    std::uint64_t recordedTicks() const { return totalTicks; }
    std::uint64_t recordedFinalHash() const { return finalHash; }

    // --- Serving (logic thread, in the order the recording took them)
    // What comes next in this tick; and the event or pause change itself, taken.
    Pending pending() const;
    // The tag (replay::Tag) of the item served next, 0 when none is left or the replay failed:
    // for tools that step through a recording item by item.
    std::uint8_t nextTag() const;
    sf::Event takeEvent();
    void takePause();
    // A seed for a new random source; 0 and failed() when the recording holds none here.
    std::uint64_t seed();
    // A key's first reading of the tick.
    bool keyRead(sf::Keyboard::Key key);
    // Read number `readIndex` of the tick, of pad `id`.
    JoystickReading joystickRead(unsigned readIndex, unsigned id);
    // The mouse's first reading of the tick.
    SceneMouse mouseRead();
    // Whether the transition found its frame drawn in this tick of the recording.
    bool transitionDone();
    // setScene was called; fails when the recording did not do so here.
    void sceneChange();
    // Closes a tick. With `verify`, a recorded state hash is compared with `hash()`.
    void endTick(const std::function<std::uint64_t()>& hash);

    // Every recorded tick has been played.
    bool finished() const;
    // The logic diverged from the recording (or a hash differed); error() says where.
    bool failed() const { return failure; }
    // Ticks played so far.
    std::uint64_t tick() const { return ticksPlayed; }
    // Check the recorded state hashes at the ends of their ticks.
    bool verify = false;
    // The tick whose state hash last differed, 0 when none has.
    std::uint64_t mismatchTick = 0;
    // Recorded state hashes compared so far.
    std::uint64_t hashesChecked = 0;

private:
    struct Item {
        std::uint8_t tag = 0;
        std::uint8_t small = 0;  // key or pad id
        std::uint32_t index = 0; // joystick read index, or the side table's entry
        std::uint64_t value = 0; // seed or hash
    };
    bool fail(const std::string& why);
    bool parse(const std::string& name);
    // The magic bytes, the format version and the header.
    bool parseHeader(replay::ByteReader& in, const std::string& name);
    // The end item after `ticks` ticks: the final hash and the checksum of all before it.
    bool parseEnd(replay::ByteReader& in, std::uint64_t ticks, const std::string& quoted);
    bool parseItem(replay::ByteReader& in, std::uint8_t tag, const std::string& name);
    // An item's event or joystick reading, kept in its side table.
    bool parseEvent(replay::ByteReader& in, Item& item, const std::string& name);
    bool parseJoystick(replay::ByteReader& in, Item& item, const std::string& name);
    std::string tooLarge(const std::string& name, std::uint64_t size) const;
    // True, and the replay failed with one line, when `count` of `what` passes `limit`.
    bool beyondLimit(std::uint64_t count, std::uint64_t limit, const std::string& name,
                     const char* what);
    void diverge(const char* wanted);
    const Item* next() const;

    std::vector<std::uint8_t> data;
    ReplayHeader head;
    std::vector<Item> items;
    std::vector<sf::Event> events;
    std::vector<JoystickReading> readings;
    std::uint64_t totalTicks = 0;
    std::uint64_t finalHash = 0;
    std::size_t cursor = 0;
    std::uint64_t ticksPlayed = 0;
    bool failure = false;
    std::string message;
    std::array<bool, sf::Keyboard::KeyCount> keys{};
    std::array<JoystickReading, sf::Joystick::Count> pads{};
    SceneMouse mouse;
    std::vector<SceneMouse> mouseReadings;
    // The format version of the loaded file.
    unsigned version = replay::kFormatVersion;
};

} // namespace zeph
