#pragma once

#include "engine/core/files/FileReplace.h"
#include "engine/core/replay/ReplayFormat.h"

#include <SFML/Window/Keyboard.hpp>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeph {

// Writes what the logic thread takes from outside, tick by tick, as a replay (see
// ReplayFormat.h): the application hands it every seed drawn, every key read that changed,
// every event handled, pause changes, joystick readings that changed, the transition's blank
// frame and scene changes, and closes each tick. Logic thread only.
//
// It keeps the bytes in memory and, when given a file, also writes them there as the game goes
// (about once a second of ticks); finish(), which every way of ending the program reaches,
// completes it. A file cut short (the program killed) lacks its end item and reads as
// truncated. A write that fails (a full disk, a file size limit) costs one line; the recording
// goes on in memory and the game with it.
class ReplayRecorder {
public:
    explicit ReplayRecorder(const ReplayHeader& header);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Also writes the recording to `path` from now on, as a new file that replaces whatever
    // regular file had the name (see ReplacementFile); false (one line on diagnostics) when the
    // file cannot be made or the name belongs to something else (a folder, a pipe, a device).
    bool writeTo(const std::string& path);

    // --- What the logic took (each call appends one item, or none when nothing changed)
    void seed(std::uint64_t value);
    // A key read for the first time in a tick; recorded when it differs from the last reading.
    void keyRead(sf::Keyboard::Key key, bool held);
    void event(const sf::Event& event);
    void pause(bool on);
    // Read number `readIndex` of the tick, of pad `id`; recorded when the pad's reading changed.
    void joystickRead(unsigned readIndex, unsigned id, const JoystickReading& reading);
    // The mouse's first reading of a tick; recorded when it differs from the last one.
    void mouseRead(const SceneMouse& mouse);
    void transitionDone();
    void sceneChange();
    // Whether the tick ending now records the state hash.
    bool wantsHash() const;
    // Closes a tick; `hash` when wantsHash() said so.
    void endTick(std::optional<std::uint64_t> hash);
    // Appends the end item with the final state hash and the checksum, and completes the file.
    // Nothing can be recorded afterwards; a second call does nothing.
    void finish(std::uint64_t finalHash);

    // The recording so far (complete once finished).
    const std::vector<std::uint8_t>& bytes() const { return data; }
    // Writes the bytes to `path` through replaceFile; false with one line when it cannot.
    bool saveTo(const std::string& path) const;
    std::uint64_t ticks() const { return tickCount; }
    bool finished() const { return done; }
    const ReplayHeader& header() const { return head; }

private:
    void flushToFile();

    ReplayHeader head;
    std::vector<std::uint8_t> data;
    replay::ByteWriter out{data};
    std::uint64_t tickCount = 0;
    bool done = false;
    // The last reading recorded of every key (false before the first) and of every pad.
    std::array<bool, sf::Keyboard::KeyCount> keys{};
    std::array<JoystickReading, sf::Joystick::Count> pads{};
    SceneMouse mouse;
    ReplacementFile file;
    std::string filePath;
    std::size_t flushed = 0;
};

} // namespace zeph
