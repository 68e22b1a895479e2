/*
 * Loads a whole replay into memory, checks it, then hands its items to the game one at a time.
 * Loading turns the bytes into a list of small items, with events and readings kept in vectors
 * that the items index. Playback is a single cursor over that list: each call of the game looks at
 * the item there and takes it only if it fits the question. A key, pad or mouse that has no
 * fitting item reads as it last did, while a seed or scene change without one is a divergence. A
 * failure stops the cursor until something is loaded again.
 */
#include "engine/core/replay/ReplayPlayer.h"

#include "engine/scene/FileCheck.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace zeph {

// Returns false so that callers can fail and return in one statement. A later call replaces the
// message, which is why code that may run after a failure checks `failure` first.
bool ReplayPlayer::fail(const std::string& why) {
    message = why;
    failure = true;
    return false;
}

bool ReplayPlayer::load(const std::string& path) {
    // Opened only as a regular file and without blocking: a pipe or a device named as the
    // replay would otherwise wait for a writer or never end.
    RegularFile file;
    int error = 0;
    if (!file.open(path, error)) {
        // These two codes are reported as a path that is no regular file; the other errors keep
        // the system's own text.
        if (error == EISDIR || error == EINVAL) {
            return fail("Cannot read the replay '" + path + "': not a regular file");
        }
        return fail(error == ENOENT
                        ? "Cannot read the replay '" + path + "'"
                        : "Cannot read the replay '" + path + "': " + std::strerror(error));
    }
    // Checked before reading, so an oversized file is refused without being loaded.
    if (file.size() > limits.bytes) {
        return fail(tooLarge(path, file.size()));
    }
    // One byte past the limit tells a file that grew while it was read.
    std::string text;
    if (!file.read(text, limits.bytes + 1, error)) {
        return fail("Cannot read the replay '" + path + "': " + std::strerror(error));
    }
    if (text.size() > limits.bytes) {
        return fail(tooLarge(path, text.size()));
    }
    return loadBytes(std::vector<std::uint8_t>(text.begin(), text.end()), path);
}

std::string ReplayPlayer::tooLarge(const std::string& name, std::uint64_t size) const {
    return "The replay '" + name + "' is too large (" + std::to_string(size) + " bytes, at most " +
           std::to_string(limits.bytes) + ")";
}

// True means too many, with the failure already set, so the caller must return without putting its
// own message over it. Callers pass the count including the new element: with a limit of 100 the
// hundredth passes and the 101st fails.
bool ReplayPlayer::beyondLimit(std::uint64_t count, std::uint64_t limit, const std::string& name,
                               const char* what) {
    if (count <= limit) {
        return false;
    }
    fail("The replay '" + name + "' holds too many " + what + " (more than " +
         std::to_string(limit) + ")");
    return true;
}

bool ReplayPlayer::loadBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    data = std::move(bytes);
    items.clear();
    events.clear();
    readings.clear();
    cursor = 0;
    ticksPlayed = 0;
    failure = false;
    message.clear();
    keys = {};
    pads = {};
    mismatchTick = 0;
    hashesChecked = 0;
    // Checked here as well as in load, as the bytes can also be handed in directly.
    if (data.size() > limits.bytes) {
        // The message needs the size, so it is built before the data is cleared.
        const std::string why = tooLarge(name, data.size());
        data.clear();
        return fail(why);
    }
    return parse(name);
}

// Reads items until the End tag; parseEnd is the only way to succeed. A file that stops between
// two items is therefore truncated even if everything in it was readable.
bool ReplayPlayer::parse(const std::string& name) {
    replay::ByteReader in(data.data(), data.size());
    if (!parseHeader(in, name)) {
        return false;
    }
    const std::string quoted = "The replay '" + name + "'";
    std::uint64_t ticks = 0;
    while (true) {
        // Kept so that the message names the byte of the item's tag and not the place inside it
        // where reading stopped.
        const std::size_t start = in.position();
        std::uint8_t tag = 0;
        if (!in.byte(tag)) {
            return fail(quoted + " is truncated (it ends after tick " + std::to_string(ticks) +
                        ", without its end)");
        }
        if (tag == replay::End) {
            return parseEnd(in, ticks, quoted);
        }
        if (!parseItem(in, tag, name)) {
            // A limit was exceeded and has its own message. Otherwise the reader tells which one
            // to give: truncated if the bytes ran out, corrupt if not.
            if (failure) {
                return false;
            }
            return fail(!in.ranOut() ? quoted + " is corrupt (unreadable item at byte " +
                                           std::to_string(start) + ")"
                                     : quoted + " is truncated (it ends after tick " +
                                           std::to_string(ticks) + ", without its end)");
        }
        // The count goes up only for the two tick-end tags, because && skips the call for the
        // others. parseEnd compares the total with the one the file states.
        if ((tag == replay::TickEnd || tag == replay::TickEndHash) &&
            beyondLimit(++ticks, limits.ticks, name, "ticks")) {
            return false;
        }
    }
}

bool ReplayPlayer::parseHeader(replay::ByteReader& in, const std::string& name) {
    const std::string quoted = "The replay '" + name + "'";
    // Looked at in the raw bytes first, so a short or foreign file is called no replay at all and
    // not a truncated one.
    if (data.size() < sizeof replay::kMagic ||
        std::memcmp(data.data(), replay::kMagic, sizeof replay::kMagic) != 0) {
        return fail("'" + name + "' is not a replay file");
    }
    std::uint8_t magic[sizeof replay::kMagic];
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    // Only moves the reader past the magic word; the size check above guarantees the bytes are
    // there.
    in.raw(magic, sizeof magic);
    if (!in.byte(low) || !in.byte(high)) {
        return fail(quoted + " is truncated (it ends inside its header)");
    }
    // Low byte first: 02 00 is version 2. It is set before any item is read, as parseItem accepts
    // mouse items by version.
    version = low | (high << 8);
    if (version < replay::kOldestFormatVersion || version > replay::kFormatVersion) {
        return fail(quoted + " has format version " + std::to_string(version) +
                    "; this program reads versions " +
                    std::to_string(replay::kOldestFormatVersion) + " to " +
                    std::to_string(replay::kFormatVersion));
    }
    if (!head.read(in)) {
        return fail(in.ranOut() ? quoted + " is truncated (it ends inside its header)"
                                : quoted + " is corrupt (its header is malformed)");
    }
    return true;
}

bool ReplayPlayer::parseEnd(replay::ByteReader& in, std::uint64_t ticks,
                            const std::string& quoted) {
    std::uint64_t endTicks = 0;
    std::uint64_t checksum = 0;
    if (!in.varint(endTicks) || !in.u64(finalHash)) {
        return fail(quoted + " is truncated (it ends inside its last item)");
    }
    // The checksum covers everything from the magic word to the final hash but not itself, so the
    // position is taken between the two reads.
    const std::size_t checked = in.position();
    if (!in.u64(checksum)) {
        return fail(quoted + " is truncated (it ends inside its last item)");
    }
    replay::Fnv64 sum;
    sum.add(data.data(), checked);
    if (sum.value() != checksum) {
        return fail(quoted + " is corrupt (its checksum does not match its bytes)");
    }
    // A valid checksum is not enough: the stated number of ticks has to equal the tick ends read,
    // and nothing may follow the checksum.
    if (endTicks != ticks || !in.atEnd()) {
        return fail(quoted + " is corrupt (its end does not match its ticks)");
    }
    totalTicks = ticks;
    return true;
}

// False has two meanings that parse tells apart by `failure`: set, a limit was exceeded; not set,
// the item is unreadable. An item joins the list only once its whole payload has been read.
bool ReplayPlayer::parseItem(replay::ByteReader& in, std::uint8_t tag, const std::string& name) {
    if (beyondLimit(items.size() + 1, limits.items, name, "items")) {
        return false;
    }
    Item item;
    item.tag = tag;
    switch (tag) {
    case replay::Seed:
        if (!in.varint(item.value)) {
            return false;
        }
        break;
    case replay::KeyDown:
    case replay::KeyUp:
        // Keys are single bytes here, and the range check is what lets keyRead use them as an
        // index into `keys`.
        if (!in.byte(item.small) || item.small >= sf::Keyboard::KeyCount) {
            return false;
        }
        break;
    case replay::Event:
        if (!parseEvent(in, item, name)) {
            return false;
        }
        break;
    case replay::Joystick:
        if (!parseJoystick(in, item, name)) {
            return false;
        }
        break;
    case replay::Mouse: {
        SceneMouse reading;
        // Version 1 had no mouse item.
        if (version < 2 || !replay::decodeMouse(in, reading)) {
            return false;
        }
        item.index = static_cast<std::uint32_t>(mouseReadings.size());
        mouseReadings.push_back(reading);
        break;
    }
    case replay::TickEndHash:
        if (!in.u64(item.value)) {
            return false;
        }
        break;
    // These tags are the whole item; nothing follows them in the file.
    case replay::PauseOn:
    case replay::PauseOff:
    case replay::TransitionDone:
    case replay::SceneChange:
    case replay::TickEnd:
        break;
    default:
        // An unknown tag ends the parse, since its length is unknown and the next item could not
        // be found.
        return false;
    }
    items.push_back(item);
    return true;
}

bool ReplayPlayer::parseEvent(replay::ByteReader& in, Item& item, const std::string& name) {
    sf::Event event;
    if (!replay::decodeEvent(in, event)) {
        return false;
    }
    if (beyondLimit(events.size() + 1, limits.events, name, "events")) {
        return false;
    }
    // The index is the size before the push, which is where the event lands.
    item.index = static_cast<std::uint32_t>(events.size());
    events.push_back(event);
    return true;
}

// The read index is limited to 32 bits because joystickRead compares it with an unsigned counter.
// It is kept in `value`, the pad in `small`, and the reading's place in `index`.
bool ReplayPlayer::parseJoystick(replay::ByteReader& in, Item& item, const std::string& name) {
    std::uint64_t index = 0;
    JoystickReading reading;
    if (!in.varint(index) || index > std::numeric_limits<std::uint32_t>::max() ||
        !in.byte(item.small) || item.small >= sf::Joystick::Count ||
        !replay::decodeJoystick(in, reading)) {
        return false;
    }
    if (beyondLimit(readings.size() + 1, limits.joystickReadings, name, "joystick readings")) {
        return false;
    }
    item.value = index;
    item.index = static_cast<std::uint32_t>(readings.size());
    readings.push_back(reading);
    return true;
}

// The item at the cursor, not taken. It is null after a failure as well as at the end, and as
// playback looks at items only through here, a failure stops all of it.
const ReplayPlayer::Item* ReplayPlayer::next() const {
    return !failure && cursor < items.size() ? &items[cursor] : nullptr;
}

// Keeps the first difference, since later ones usually follow from it. ticksPlayed counts finished
// ticks, hence the + 1: after 41 of them the message names tick 42.
void ReplayPlayer::diverge(const char* wanted) {
    if (failure) {
        return;
    }
    fail("The replay diverged at tick " + std::to_string(ticksPlayed + 1) + ": the game " + wanted +
         " where the recording has none");
}

// Other stands for the end, a failure, and items that the game takes through its own calls, such
// as a key or a seed.
ReplayPlayer::Pending ReplayPlayer::pending() const {
    const Item* item = next();
    if (item == nullptr) {
        return Pending::Other;
    }
    switch (item->tag) {
    case replay::Event:
        return Pending::Event;
    case replay::PauseOn:
        return Pending::PauseOn;
    case replay::PauseOff:
        return Pending::PauseOff;
    default:
        return Pending::Other;
    }
}

// 0 is the value of no tag, so it can stand for no item.
std::uint8_t ReplayPlayer::nextTag() const {
    const Item* item = next();
    return item != nullptr ? item->tag : 0;
}

// Check pending() first: with no event at the cursor this takes nothing and returns an empty one.
sf::Event ReplayPlayer::takeEvent() {
    const Item* item = next();
    if (item == nullptr || item->tag != replay::Event) {
        return sf::Event();
    }
    ++cursor;
    return events[item->index];
}

void ReplayPlayer::takePause() {
    if (pending() == Pending::PauseOn || pending() == Pending::PauseOff) {
        ++cursor;
    }
}

// A seed has no earlier value to fall back on, so a draw the recording lacks is a divergence, and
// 0 is returned just to return something.
std::uint64_t ReplayPlayer::seed() {
    const Item* item = next();
    if (item == nullptr || item->tag != replay::Seed) {
        diverge("drew a random seed");
        return 0;
    }
    ++cursor;
    return item->value;
}

// Only changes are recorded. With a KeyDown in tick 3 and a KeyUp in tick 9, reads in ticks 4 to 8
// find no item for the key and return the stored true. An item for another key is left for the
// read it belongs to.
bool ReplayPlayer::keyRead(sf::Keyboard::Key key) {
    if (key < 0 || key >= sf::Keyboard::KeyCount) {
        return false;
    }
    const Item* item = next();
    if (item != nullptr && (item->tag == replay::KeyDown || item->tag == replay::KeyUp) &&
        item->small == key) {
        ++cursor;
        keys[key] = item->tag == replay::KeyDown;
    }
    return keys[key];
}

// The read index ties a change to one read within the tick. If it was recorded at read 1, read 0
// still gets the old state and leaves the item at the cursor, even for the same pad.
JoystickReading ReplayPlayer::joystickRead(unsigned readIndex, unsigned id) {
    if (id >= pads.size()) {
        return {};
    }
    const Item* item = next();
    if (item != nullptr && item->tag == replay::Joystick && item->small == id &&
        item->value == readIndex) {
        ++cursor;
        pads[id] = readings[item->index];
    }
    return pads[id];
}

SceneMouse ReplayPlayer::mouseRead() {
    const Item* item = next();
    if (item != nullptr && item->tag == replay::Mouse) {
        ++cursor;
        mouse = mouseReadings[item->index];
    }
    return mouse;
}

// No item here is a normal answer and not a divergence: the blank frame had not been drawn yet at
// this point.
bool ReplayPlayer::transitionDone() {
    const Item* item = next();
    if (item != nullptr && item->tag == replay::TransitionDone) {
        ++cursor;
        return true;
    }
    return false;
}

void ReplayPlayer::sceneChange() {
    const Item* item = next();
    if (item == nullptr || item->tag != replay::SceneChange) {
        diverge("changed the scene");
        return;
    }
    ++cursor;
}

// Takes the tick's closing item. After a failure or at the end there is none, and the tick is not
// counted.
void ReplayPlayer::endTick(const std::function<std::uint64_t()>& hash) {
    const Item* item = next();
    if (item == nullptr) {
        return;
    }
    // Anything else at the cursor is recorded input the game never asked for, the reverse of what
    // diverge reports.
    if (item->tag != replay::TickEnd && item->tag != replay::TickEndHash) {
        fail("The replay diverged at tick " + std::to_string(ticksPlayed + 1) +
             ": the tick ended before the game took all the recorded input");
        return;
    }
    ++cursor;
    // Counted before the hashes are compared, so the number in the mismatch message is the tick
    // just ended, with no + 1.
    ++ticksPlayed;
    // The hash is computed only when it will be compared. `item` is still valid after the cursor
    // has moved, as the list does not change during playback.
    if (verify && item->tag == replay::TickEndHash && hash) {
        ++hashesChecked;
        if (hash() != item->value) {
            mismatchTick = ticksPlayed;
            fail("The state differs from the recording at tick " + std::to_string(ticksPlayed));
        }
    }
}

// True for an empty list too. A failure alone does not make it true, since it leaves the cursor
// where it was.
bool ReplayPlayer::finished() const {
    return cursor >= items.size();
}

} // namespace zeph
