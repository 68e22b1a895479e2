/*
 * Turns what a replay holds into bytes and back, and hashes bytes for checksums and for comparing
 * level files. Writers append to a growing vector. Readers walk a fixed range and remember the
 * first failure, so that a caller can tell bytes that ended early from bytes that make no sense.
 * Each encode function here has a decode twin that must take the same fields in the same order and
 * widths, since the bytes carry no field names. Decoders check ranges before they narrow a value
 * or cast it to an enumeration.
 */
#include "engine/core/replay/ReplayFormat.h"

#include "engine/scene/FileCheck.h"
#include "engine/scene/JsonFiles.h"

#include <cstring>

namespace zeph {
namespace replay {

namespace {
// Longest text a header holds (versions, paths, the game's settings).
constexpr std::size_t kMaxText = 4096;
// More pads or buttons than any device has: the header is corrupt.
constexpr std::uint64_t kMaxPressCounts = sf::Joystick::Count * sf::Joystick::ButtonCount;
} // namespace

// The state carries over between calls, so bytes fed in pieces hash as they would in one call;
// hashFileBytes relies on this for its chunks. An empty range leaves the hash as it was.
void Fnv64::add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        // The product wraps modulo 2^64 by design. The multiplication has to follow the xor: the
        // other order is a different hash, and the checksums in existing files would no longer
        // match.
        hash *= 1099511628211ull;
    }
}

// Hashes the bits and not the number, so 0.0 and -0.0 give different hashes.
void Fnv64::addFloat(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    addU32(bits);
}

// Seven bits per byte, lowest first, with the top bit set on each byte but the last. 300 is
// written as 0xAC 0x02: its low seven bits are 0x2C, plus the marker 0x80, then 300 >> 7 = 2. Zero
// takes one byte, the largest value ten.
void ByteWriter::varint(std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. Without this, -1 would take ten bytes.
void ByteWriter::signedVarint(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    // The shift is done on the unsigned copy, where it is defined for what was a negative number
    // too.
    varint((bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

void ByteWriter::u64(std::uint64_t value) {
    littleEndian(value, 8);
}

void ByteWriter::u32(std::uint32_t value) {
    littleEndian(value, 4);
}

// Shifts instead of copying memory, so the file is the same whatever the machine's byte order.
// 0x0102 with a count of 4 gives 02 01 00 00.
void ByteWriter::littleEndian(std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The length in bytes goes first and no terminator follows, so a text may hold zero bytes.
void ByteWriter::text(const std::string& value) {
    varint(value.size());
    out.insert(out.end(), value.begin(), value.end());
}

bool ByteReader::byte(std::uint8_t& value) {
    return raw(&value, 1);
}

// Takes all `count` bytes or none: on failure neither the position nor `to` changes. As `ok` stays
// false, every later read fails too, and a caller may check once after several reads.
bool ByteReader::raw(void* to, std::size_t count) {
    // Compared with what is left, not as at + count, which could overflow for a huge count. `at`
    // never passes `size`, so the subtraction cannot wrap.
    if (!ok || count > size - at) {
        // Only a first failure can count as running out. A read tried after malformed data must
        // not make that data look truncated.
        endReached = endReached || (ok && count > size - at);
        ok = false;
        return false;
    }
    std::memcpy(to, data + at, count);
    at += count;
    return true;
}

// Undoes ByteWriter::varint: 0xAC 0x02 gives 0x2C + (2 << 7) = 300. On failure `value` may hold
// part of a number, so it counts only when this returns true.
bool ByteReader::varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b = 0;
        if (!byte(b)) {
            return false;
        }
        value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            return true;
        }
    }
    // Ten bytes in a row asked for another, more than 64 bits need. This is malformed data and not
    // a short file, so endReached stays as it is.
    ok = false;
    return false;
}

bool ByteReader::signedVarint(std::int64_t& value) {
    std::uint64_t bits = 0;
    if (!varint(bits)) {
        return false;
    }
    // The second operand is the lowest bit negated: 0 for an even number, all ones for an odd one.
    // For 3 that is 1 with every bit flipped, which is -2.
    value = static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
    return true;
}

bool ByteReader::u64(std::uint64_t& value) {
    return littleEndian(value, 8);
}

bool ByteReader::u32(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (!littleEndian(wide, 4)) {
        return false;
    }
    value = static_cast<std::uint32_t>(wide);
    return true;
}

bool ByteReader::littleEndian(std::uint64_t& value, std::size_t count) {
    std::uint8_t bytes[8];
    if (!raw(bytes, count)) {
        return false;
    }
    value = 0;
    // Runs from the highest byte down, each step making room for the next lower one. The decrement
    // sits in the condition because an unsigned `i` never drops below zero.
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return true;
}

// The length is checked against both the limit and the bytes left before anything is allocated, so
// a corrupt length cannot ask for a huge string.
bool ByteReader::text(std::string& value, std::size_t maxLength) {
    std::uint64_t length = 0;
    if (!varint(length) || length > maxLength || length > size - at) {
        // An allowed length with too few bytes behind it means a truncated file; a length above
        // the limit means a corrupt one. After a failed varint `ok` is already false, and its own
        // verdict stands.
        endReached = endReached || (ok && length <= maxLength && length > size - at);
        ok = false;
        return false;
    }
    value.assign(reinterpret_cast<const char*>(data + at), static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    return true;
}

namespace {
// The bit values are part of the file format and decodeKey tests the same ones. Control with shift
// gives 2 + 4 = 6.
std::uint8_t modifierBits(const sf::Event::KeyEvent& key) {
    return static_cast<std::uint8_t>((key.alt ? 1 : 0) | (key.control ? 2 : 0) |
                                     (key.shift ? 4 : 0) | (key.system ? 8 : 0));
}

// The event types encodeEvent writes.
bool isRecordedEventType(std::uint8_t type) {
    // This list has to agree with the switches in encodeEvent and decodeEvent. A type missing here
    // is refused on reading although it can be written.
    switch (type) {
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
    case sf::Event::MouseButtonPressed:
    case sf::Event::LostFocus:
    case sf::Event::GainedFocus:
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
    case sf::Event::JoystickButtonPressed:
        return true;
    default:
        return false;
    }
}

// The fields of each recorded event type after its type byte, as encodeEvent writes them;
// false on a value out of its range.
bool decodeKey(ByteReader& in, sf::Event::KeyEvent& key) {
    // Signed because sf::Keyboard::Unknown is -1 and a key press may carry it. A code out of range
    // fails here without marking the reader as run out, so it is reported as corruption.
    std::int64_t code = 0;
    std::uint8_t bits = 0;
    if (!in.signedVarint(code) || !in.byte(bits) || code < sf::Keyboard::Unknown ||
        code >= sf::Keyboard::KeyCount) {
        return false;
    }
    key.code = static_cast<sf::Keyboard::Key>(code);
    key.alt = (bits & 1) != 0;
    key.control = (bits & 2) != 0;
    key.shift = (bits & 4) != 0;
    key.system = (bits & 8) != 0;
    return true;
}

// The position is signed, so that points left of or above the window's corner survive.
bool decodeMouseButton(ByteReader& in, sf::Event::MouseButtonEvent& mouseButton) {
    std::uint64_t button = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (!in.varint(button) || button >= sf::Mouse::ButtonCount || !in.signedVarint(x) ||
        !in.signedVarint(y)) {
        return false;
    }
    mouseButton.button = static_cast<sf::Mouse::Button>(button);
    mouseButton.x = static_cast<int>(x);
    mouseButton.y = static_cast<int>(y);
    return true;
}

// The range is checked on the full 64 bits before narrowing; otherwise 4294967296 would pass as
// pad 0.
bool decodeJoystickConnection(ByteReader& in, sf::Event::JoystickConnectEvent& connection) {
    std::uint64_t joystick = 0;
    if (!in.varint(joystick) || joystick >= sf::Joystick::Count) {
        return false;
    }
    connection.joystickId = static_cast<unsigned>(joystick);
    return true;
}

bool decodeJoystickButton(ByteReader& in, sf::Event::JoystickButtonEvent& joystickButton) {
    std::uint64_t joystick = 0;
    std::uint64_t button = 0;
    if (!in.varint(joystick) || joystick >= sf::Joystick::Count || !in.varint(button) ||
        button >= sf::Joystick::ButtonCount) {
        return false;
    }
    joystickButton.joystickId = static_cast<unsigned>(joystick);
    joystickButton.button = static_cast<unsigned>(button);
    return true;
}

} // namespace

// Writes the SFML type number first, then the fields that belong to that type. An event that is
// not recorded, such as a mouse move or a button release, returns false before a byte is written.
bool encodeEvent(const sf::Event& event, ByteWriter& out) {
    switch (event.type) {
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
        out.byte(static_cast<std::uint8_t>(event.type));
        out.signedVarint(event.key.code);
        out.byte(modifierBits(event.key));
        return true;
    case sf::Event::MouseButtonPressed:
        out.byte(static_cast<std::uint8_t>(event.type));
        out.varint(static_cast<std::uint64_t>(event.mouseButton.button));
        out.signedVarint(event.mouseButton.x);
        out.signedVarint(event.mouseButton.y);
        return true;
    case sf::Event::LostFocus:
    case sf::Event::GainedFocus:
        out.byte(static_cast<std::uint8_t>(event.type));
        return true;
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
        out.byte(static_cast<std::uint8_t>(event.type));
        out.varint(event.joystickConnect.joystickId);
        return true;
    case sf::Event::JoystickButtonPressed:
        out.byte(static_cast<std::uint8_t>(event.type));
        out.varint(event.joystickButton.joystickId);
        out.varint(event.joystickButton.button);
        return true;
    default:
        return false;
    }
}

bool decodeEvent(ByteReader& in, sf::Event& event) {
    std::uint8_t type = 0;
    if (!in.byte(type)) {
        return false;
    }
    // Only the types encodeEvent writes may become an EventType: any other byte is no value of
    // the enumeration at all.
    if (!isRecordedEventType(type)) {
        return false;
    }
    // Starts from an empty event so that nothing the caller had in it shows through in fields the
    // file does not hold.
    event = sf::Event();
    event.type = static_cast<sf::Event::EventType>(type);
    switch (event.type) {
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
        return decodeKey(in, event.key);
    case sf::Event::MouseButtonPressed:
        return decodeMouseButton(in, event.mouseButton);
    case sf::Event::LostFocus:
    case sf::Event::GainedFocus:
        return true;
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
        return decodeJoystickConnection(in, event.joystickConnect);
    case sf::Event::JoystickButtonPressed:
        return decodeJoystickButton(in, event.joystickButton);
    default:
        return false;
    }
}

// The axes go out in array order with no count, so changing the number of axes changes the layout.
// Their bits are copied unrounded.
void encodeJoystick(const JoystickReading& reading, ByteWriter& out) {
    out.byte(reading.connected ? 1 : 0);
    for (float axis : reading.axes) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &axis, sizeof bits);
        out.u32(bits);
    }
    std::uint32_t buttons = 0;
    for (std::size_t i = 0; i < reading.buttons.size(); ++i) {
        // Button i takes bit i: buttons 0 and 3 held give 1 + 8 = 9. The mask has room for 32
        // buttons.
        buttons |= reading.buttons[i] ? (1u << i) : 0u;
    }
    out.u32(buttons);
}

// Any `connected` byte but 0 or 1 is refused. On failure the reading may be partly filled.
bool decodeJoystick(ByteReader& in, JoystickReading& reading) {
    std::uint8_t connected = 0;
    if (!in.byte(connected) || connected > 1) {
        return false;
    }
    reading.connected = connected == 1;
    for (float& axis : reading.axes) {
        std::uint32_t bits = 0;
        if (!in.u32(bits)) {
            return false;
        }
        std::memcpy(&axis, &bits, sizeof bits);
    }
    std::uint32_t buttons = 0;
    if (!in.u32(buttons)) {
        return false;
    }
    for (std::size_t i = 0; i < reading.buttons.size(); ++i) {
        reading.buttons[i] = (buttons & (1u << i)) != 0;
    }
    return true;
}

// With this, 0.0 and -0.0 are different readings, while a NaN with the same bits equals itself; ==
// on the floats would say the opposite in both cases.
bool sameReading(const JoystickReading& a, const JoystickReading& b) {
    // Compared bit for bit: a replay hands back exactly the bits it recorded.
    return a.connected == b.connected && a.buttons == b.buttons &&
           std::memcmp(a.axes.data(), b.axes.data(), sizeof(float) * a.axes.size()) == 0;
}

namespace {
std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

// Nine bytes in all. A mouse that is present with only button 0 held ends in the byte 0x81.
void encodeMouse(const SceneMouse& mouse, ByteWriter& out) {
    out.u32(floatBits(mouse.position.x));
    out.u32(floatBits(mouse.position.y));
    // The buttons take the low seven bits; the top one says whether there is a mouse.
    out.byte(static_cast<std::uint8_t>((mouse.buttons & 0x7F) | (mouse.present ? 0x80 : 0)));
}

// Each value of the last byte has a meaning, so this fails only when the reader does.
bool decodeMouse(ByteReader& in, SceneMouse& mouse) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint8_t bits = 0;
    if (!in.u32(x) || !in.u32(y) || !in.byte(bits)) {
        return false;
    }
    mouse.present = (bits & 0x80) != 0;
    mouse.buttons = static_cast<std::uint8_t>(bits & 0x7F);
    std::memcpy(&mouse.position.x, &x, sizeof x);
    std::memcpy(&mouse.position.y, &y, sizeof y);
    return true;
}

} // namespace replay

// The two coordinates are compared one by one and not the whole struct at once, since padding
// bytes between its members may differ.
bool sameMouse(const SceneMouse& a, const SceneMouse& b) {
    // Compared bit for bit, as a replay hands them back.
    return a.present == b.present && a.buttons == b.buttons &&
           std::memcmp(&a.position.x, &b.position.x, sizeof a.position.x) == 0 &&
           std::memcmp(&a.position.y, &b.position.y, sizeof a.position.y) == 0;
}

// The order of the fields is the file format; read() takes them in the same one.
void ReplayHeader::write(replay::ByteWriter& out) const {
    out.text(programVersion);
    out.text(levelFile);
    out.u64(levelHash);
    out.varint(hashInterval);
    out.byte(focused ? 1 : 0);
    out.text(gameData);
    out.varint(pressCounts.size());
    for (const PressCount& press : pressCounts) {
        out.varint(press.pad);
        out.varint(press.button);
        out.varint(press.count);
    }
}

// On failure the header may be left partly overwritten. The two limits on `interval` and `count`
// apply before the one is narrowed to 32 bits and the other steers the loop.
bool ReplayHeader::read(replay::ByteReader& in) {
    std::uint64_t interval = 0;
    std::uint8_t focus = 0;
    std::uint64_t count = 0;
    if (!in.text(programVersion, replay::kMaxText) || !in.text(levelFile, replay::kMaxText) ||
        !in.u64(levelHash) || !in.varint(interval) || interval > 0xFFFFFFFFu || !in.byte(focus) ||
        focus > 1 || !in.text(gameData, replay::kMaxText) || !in.varint(count) ||
        count > replay::kMaxPressCounts) {
        return false;
    }
    hashInterval = static_cast<std::uint32_t>(interval);
    focused = focus == 1;
    // A header read a second time must not keep the press counts of the first.
    pressCounts.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t pad = 0;
        std::uint64_t button = 0;
        PressCount press;
        if (!in.varint(pad) || pad >= sf::Joystick::Count || !in.varint(button) ||
            button >= sf::Joystick::ButtonCount || !in.varint(press.count)) {
            return false;
        }
        press.pad = static_cast<unsigned>(pad);
        press.button = static_cast<unsigned>(button);
        pressCounts.push_back(press);
    }
    return true;
}

// `readable` is what tells a failure from a file whose hash happens to be 0. It turns true only
// after the whole file has been hashed.
std::uint64_t hashFileBytes(const std::string& path, bool* readable) {
    if (readable != nullptr) {
        *readable = false;
    }
    // Opened as the scene loader opens it, so that what it refuses (a folder, a pipe, a device,
    // a file beyond its size limit) is neither waited for nor read here either.
    RegularFile file;
    int error = 0;
    if (!file.open(path, error) || file.size() > kMaxJsonFileBytes) {
        return 0;
    }
    constexpr std::uintmax_t kChunk = 65536;
    replay::Fnv64 hash;
    std::uintmax_t total = 0;
    std::string chunk;
    // A chunk shorter than kChunk marks the end. A file of exactly 65536 bytes therefore takes a
    // second round that reads nothing.
    do {
        chunk.clear();
        if (!file.read(chunk, kChunk, error)) {
            return 0;
        }
        hash.add(chunk.data(), chunk.size());
        total += chunk.size();
        // A file that grew past the limit while it was read is refused as the loader does.
        if (total > kMaxJsonFileBytes) {
            return 0;
        }
    } while (chunk.size() == kChunk);
    if (readable != nullptr) {
        *readable = true;
    }
    return hash.value();
}

} // namespace zeph
