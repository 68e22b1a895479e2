/*
 * Builds a replay as one growing byte vector and, once a file is attached, copies that vector to
 * disk piece by piece. The constructor lays down the magic bytes, version and header; after that
 * the item methods append a tag byte and its payload, and endTick closes the group of items
 * belonging to one tick. Key, pad and mouse readings are compared with the last recorded ones, so
 * an unchanged reading costs nothing. `flushed` marks how much of the vector the file already
 * holds. finish seals the recording, and the recording methods ignore calls from then on.
 */
#include "engine/core/replay/ReplayRecorder.h"

#include "engine/scene/Diagnostics.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sys/stat.h>

namespace zeph {

namespace {
// Ticks between two writes to the file: one second of play.
constexpr std::uint64_t kFlushTicks = 60;

// Whether `path` may be replaced by a recording: missing, or a regular file (or a link to
// one). A folder, a pipe or a device is someone else's; `why` says what stands there.
bool replaceable(const std::string& path, std::string& why) {
    // stat follows links, so a link is judged by its target, and one whose target is gone gives
    // ENOENT and counts as missing.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        why = S_ISDIR(status.st_mode) ? "a folder" : "not a regular file";
        return false;
    }
    return true;
}
} // namespace

ReplayRecorder::ReplayRecorder(const ReplayHeader& header) : head(header) {
    for (const char c : replay::kMagic) {
        out.byte(static_cast<std::uint8_t>(c));
    }
    // Low byte first: a version of 258 (0x0102) would be stored as 02 01.
    out.byte(static_cast<std::uint8_t>(replay::kFormatVersion & 0xFF));
    out.byte(static_cast<std::uint8_t>(replay::kFormatVersion >> 8));
    head.write(out);
}

ReplayRecorder::~ReplayRecorder() = default;

bool ReplayRecorder::writeTo(const std::string& path) {
    std::string why;
    if (!replaceable(path, why)) {
        diagnostics() << "Cannot write the recording to '" << path << "' (" << why << ")"
                      << std::endl;
        return false;
    }
    // The file takes the name at once, holding what was recorded so far.
    FileReplaceResult result = file.create(path);
    if (result.ok()) {
        result = file.append(data.data(), data.size());
    }
    if (result.ok()) {
        // The name is taken only after the bytes so far were appended without error.
        result = file.putInPlace();
    }
    if (!result.ok()) {
        file.close();
        diagnostics() << "Cannot write the recording to '" << path << "' ("
                      << std::strerror(result.error) << ")" << std::endl;
        return false;
    }
    filePath = path;
    flushed = data.size();
    return true;
}

void ReplayRecorder::flushToFile() {
    if (!file.isOpen() || flushed >= data.size()) {
        return;
    }
    const FileReplaceResult result = file.append(data.data() + flushed, data.size() - flushed);
    if (!result.ok()) {
        diagnostics() << "Writing the recording to '" << filePath << "' failed ("
                      << std::strerror(result.error) << "); the file ends there" << std::endl;
        // Later flushes stop at the isOpen() check, so no bytes are written after the gap.
        file.close();
        return;
    }
    flushed = data.size();
}

void ReplayRecorder::seed(std::uint64_t value) {
    if (done) {
        return;
    }
    out.byte(replay::Seed);
    out.varint(value);
}

void ReplayRecorder::keyRead(sf::Keyboard::Key key, bool held) {
    // The range test must come before the lookup, since SFML's Unknown key is -1. A key starts as
    // not held, so a first reading of "up" records nothing.
    if (done || key < 0 || key >= sf::Keyboard::KeyCount || keys[key] == held) {
        return;
    }
    keys[key] = held;
    out.byte(held ? replay::KeyDown : replay::KeyUp);
    out.byte(static_cast<std::uint8_t>(key));
}

void ReplayRecorder::event(const sf::Event& event) {
    if (done) {
        return;
    }
    // Encoded aside first, so that an event encodeEvent turns down leaves neither a tag nor stray
    // bytes in the recording.
    std::vector<std::uint8_t> encoded;
    replay::ByteWriter eventOut(encoded);
    if (replay::encodeEvent(event, eventOut)) {
        out.byte(replay::Event);
        data.insert(data.end(), encoded.begin(), encoded.end());
    }
}

void ReplayRecorder::pause(bool on) {
    if (!done) {
        out.byte(on ? replay::PauseOn : replay::PauseOff);
    }
}

void ReplayRecorder::joystickRead(unsigned readIndex, unsigned id, const JoystickReading& reading) {
    if (done || id >= pads.size() || replay::sameReading(pads[id], reading)) {
        return;
    }
    pads[id] = reading;
    out.byte(replay::Joystick);
    out.varint(readIndex);
    out.byte(static_cast<std::uint8_t>(id));
    replay::encodeJoystick(reading, out);
}

void ReplayRecorder::mouseRead(const SceneMouse& reading) {
    if (done || sameMouse(mouse, reading)) {
        return;
    }
    mouse = reading;
    out.byte(replay::Mouse);
    replay::encodeMouse(reading, out);
}

void ReplayRecorder::transitionDone() {
    if (!done) {
        out.byte(replay::TransitionDone);
    }
}

void ReplayRecorder::sceneChange() {
    if (!done) {
        out.byte(replay::SceneChange);
    }
}

bool ReplayRecorder::wantsHash() const {
    // Asked before endTick raises the count, hence the +1: with an interval of 60, the answer is
    // yes while tickCount is 59. An interval of 0 means no hashes and must be ruled out before the
    // modulo.
    return !done && head.hashInterval > 0 && (tickCount + 1) % head.hashInterval == 0;
}

void ReplayRecorder::endTick(std::optional<std::uint64_t> hash) {
    if (done) {
        return;
    }
    ++tickCount;
    if (hash) {
        out.byte(replay::TickEndHash);
        out.u64(*hash);
    } else {
        out.byte(replay::TickEnd);
    }
    // Runs after the closing item was appended, so these flushes, at ticks 60, 120 and so on, end
    // on a whole tick.
    if (tickCount % kFlushTicks == 0) {
        flushToFile();
    }
}

void ReplayRecorder::finish(std::uint64_t finalHash) {
    if (done) {
        return;
    }
    out.byte(replay::End);
    out.varint(tickCount);
    out.u64(finalHash);
    // Covers everything from the magic bytes through the final hash, so it has to be computed
    // before its own eight bytes are appended.
    replay::Fnv64 checksum;
    checksum.add(data.data(), data.size());
    out.u64(checksum.value());
    done = true;
    flushToFile();
    // A failed flush has already reported and closed the file, which avoids a second message here.
    if (file.isOpen()) {
        const FileReplaceResult result = file.close();
        if (!result.ok()) {
            diagnostics() << "Writing the recording to '" << filePath << "' failed ("
                          << std::strerror(result.error) << ")" << std::endl;
        }
    }
}

// Writes the whole vector, independent of the file given to writeTo; called before finish, it
// saves a recording without its end item.
bool ReplayRecorder::saveTo(const std::string& path) const {
    const FileReplaceResult result = replaceFile(path, data.data(), data.size());
    if (!result.ok()) {
        diagnostics() << "Cannot write the replay '" << path << "' (" << std::strerror(result.error)
                      << ")" << std::endl;
        return false;
    }
    return true;
}

} // namespace zeph
