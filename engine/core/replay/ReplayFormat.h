#pragma once

#include "engine/core/input/Gamepad.h"
#include "engine/core/input/MouseReading.h"

#include <SFML/Window/Event.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeph {

// The bytes of a replay file, shared by the recorder and the player. docs/replays.md describes
// the layout; in short: a magic word, the format version, a header, then one item per thing the
// logic thread took from outside, in the order it took them, each tick closed by a tick-end
// item, and an end item with a checksum of everything before it.
namespace replay {

// The first eight bytes of every replay file.
constexpr char kMagic[8] = {'Z', 'E', 'P', 'H', 'R', 'P', 'L', 'Y'};
// Version of the layout below. Version 2 added the mouse item; a version 1 file reads as one
// in which the mouse never moved. A file of any other version is refused.
constexpr std::uint16_t kFormatVersion = 2;
constexpr std::uint16_t kOldestFormatVersion = 1;

// One-byte tags of the items.
enum Tag : std::uint8_t {
    Seed = 0x01,           // varint: a seed drawn for a new random source
    KeyDown = 0x02,        // byte key: the key now reads held
    KeyUp = 0x03,          // byte key: the key now reads released
    Event = 0x04,          // an event handled (encodeEvent)
    PauseOn = 0x05,        // the application paused
    PauseOff = 0x06,       // the application resumed
    Joystick = 0x07,       // varint read index, byte id, a joystick reading that changed
    TransitionDone = 0x08, // the scene transition found its blank frame drawn
    SceneChange = 0x09,    // setScene was called
    TickEnd = 0x0A,        // a tick ended
    TickEndHash = 0x0B,    // a tick ended; 8 bytes: the state hash after it
    Mouse = 0x0C,          // the mouse's first reading of a tick changed (encodeMouse)
    End = 0x7F,            // varint ticks, 8 bytes final hash, 8 bytes checksum of all bytes before
};

// 64-bit FNV-1a, the hash of the state and the file's checksum.
class Fnv64 {
public:
    void add(const void* data, std::size_t size);
    void addU64(std::uint64_t value) { add(&value, sizeof value); }
    void addU32(std::uint32_t value) { add(&value, sizeof value); }
    void addFloat(float value);
    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

// Appends the encodings of values to a byte vector.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out(out) {}
    void byte(std::uint8_t value) { out.push_back(value); }
    void varint(std::uint64_t value);
    void signedVarint(std::int64_t value);
    void u64(std::uint64_t value);
    void u32(std::uint32_t value);
    void text(const std::string& value);

private:
    // The low `count` bytes of `value`, lowest first.
    void littleEndian(std::uint64_t value, std::size_t count);

    std::vector<std::uint8_t>& out;
};

// Reads encoded values from a byte range; every read fails (returns false and leaves `ok`
// false from then on) instead of reading past the end.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool byte(std::uint8_t& value);
    bool varint(std::uint64_t& value);
    bool signedVarint(std::int64_t& value);
    bool u64(std::uint64_t& value);
    bool u32(std::uint32_t& value);
    bool text(std::string& value, std::size_t maxLength);
    bool raw(void* to, std::size_t count);
    std::size_t position() const { return at; }
    bool atEnd() const { return at >= size; }
    bool good() const { return ok; }
    // Whether a read failed because the bytes ended.
    bool ranOut() const { return endReached; }

private:
    // `count` (at most 8) bytes, lowest first.
    bool littleEndian(std::uint64_t& value, std::size_t count);

    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool ok = true;
    bool endReached = false;
};

// Encodes the events the logic handles (keys, mouse buttons, focus, joysticks); false for
// every other event type, which is not recorded.
bool encodeEvent(const sf::Event& event, ByteWriter& out);
// Decodes one event; false on a malformed or unknown event.
bool decodeEvent(ByteReader& in, sf::Event& event);
// A joystick reading, and back.
void encodeJoystick(const JoystickReading& reading, ByteWriter& out);
bool decodeJoystick(ByteReader& in, JoystickReading& reading);
bool sameReading(const JoystickReading& a, const JoystickReading& b);
// A mouse reading: its position's float bits (4 bytes each) and a byte of the held buttons
// (bits 0 to 6) and whether there is a mouse (bit 7); and back.
void encodeMouse(const SceneMouse& mouse, ByteWriter& out);
bool decodeMouse(ByteReader& in, SceneMouse& mouse);

} // namespace replay

// What a replay file says about itself before its items.
struct ReplayHeader {
    // The version of the program that recorded it (a replay only plays in that version).
    std::string programVersion;
    // The level file the recorded game started from, and the hash of its bytes then.
    std::string levelFile;
    std::uint64_t levelHash = 0;
    // Every this many ticks the state hash is recorded with the tick's end (0: never): every
    // two seconds by default, which keeps its cost within a percent of the tick.
    std::uint32_t hashInterval = 120;
    // Whether the window had the focus when the recording started.
    bool focused = true;
    // The game's own settings that the logic depends on (its key bindings), as it wrote them.
    std::string gameData;
    // Button presses the gamepads had counted when the recording started.
    struct PressCount {
        unsigned pad = 0;
        unsigned button = 0;
        std::uint64_t count = 0;
    };
    std::vector<PressCount> pressCounts;

    void write(replay::ByteWriter& out) const;
    bool read(replay::ByteReader& in);
};

// The hash of a scene file's bytes, as levelHash holds it; 0 (and `readable` false) when the
// file cannot be read or is one the scene loader refuses unread: not a regular file, or larger
// than its size limit. It never blocks on a pipe and reads at most that limit.
std::uint64_t hashFileBytes(const std::string& path, bool* readable = nullptr);

} // namespace zeph
