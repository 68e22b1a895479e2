/*
 * Records a session as one growing byte stream in memory: a header, then tagged records, closed by
 * finish with a checksum. The recording calls append in the order they are made, and endTick marks
 * the boundary between ticks. writeTo optionally mirrors the stream to a file, to which
 * flushToFile appends whatever is not yet written, while saveTo writes the whole stream at once.
 * After finish, done makes the recording calls do nothing.
 */
#include "engine/core/ReplayRecorder.h"

#include "engine/scene/Diagnostics.h"

#include <cstdio>
#include <ostream>

namespace zeph {

namespace {
// Ticks between two writes to the file: one second of play.
constexpr std::uint64_t kFlushTicks = 60;
} // namespace

ReplayRecorder::ReplayRecorder(const ReplayHeader& header) : head(header) {
    data.insert(data.end(), std::begin(replay::kMagic), std::end(replay::kMagic));
    // Low byte first: a version of 0x0102 would be stored as 02 01.
    out.byte(static_cast<std::uint8_t>(replay::kFormatVersion & 0xFF));
    out.byte(static_cast<std::uint8_t>(replay::kFormatVersion >> 8));
    head.write(out);
}

ReplayRecorder::~ReplayRecorder() = default;

bool ReplayRecorder::writeTo(const std::string& path) {
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        diagnostics() << "Cannot write the recording to '" << path << "'" << std::endl;
        return false;
    }
    filePath = path;
    // Starting from zero puts the header and everything recorded so far into the file, even when
    // it is opened late.
    flushed = 0;
    flushToFile();
    return true;
}

void ReplayRecorder::flushToFile() {
    if (!file.is_open() || flushed >= data.size()) {
        return;
    }
    // With 100 bytes flushed and 160 in memory, only the last 60 are written.
    file.write(reinterpret_cast<const char*>(data.data() + flushed),
               static_cast<std::streamsize>(data.size() - flushed));
    file.flush();
    if (!file) {
        diagnostics() << "Writing the recording to '" << filePath << "' failed" << std::endl;
        // A closed file turns later flushes into no-ops; recording goes on in memory, and saveTo
        // can still write it.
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
    // Only changes are recorded, so repeated reads of a held key add nothing. The range test comes
    // before the array access, since SFML's Unknown key is -1.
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
    // Encoded aside first: an event that encodeEvent declines must not leave a lone tag in the
    // stream.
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

void ReplayRecorder::joystickRead(unsigned readIndex, unsigned id,
                                  const JoystickReading& reading) {
    // A reading equal to the last one recorded for this pad is left out.
    if (done || id >= pads.size() || replay::sameReading(pads[id], reading)) {
        return;
    }
    pads[id] = reading;
    out.byte(replay::Joystick);
    out.varint(readIndex);
    out.byte(static_cast<std::uint8_t>(id));
    replay::encodeJoystick(reading, out);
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
    // Meant to be asked before endTick counts the tick, hence the + 1: with an interval of 60 it
    // is true at tickCount 59. Testing the interval first avoids a remainder by zero.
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
    // The checksum covers every byte before it, from the header through the final hash, so it has
    // to be computed after those are appended.
    replay::Fnv64 checksum;
    checksum.add(data.data(), data.size());
    out.u64(checksum.value());
    done = true;
    flushToFile();
    if (file.is_open()) {
        file.close();
    }
}

bool ReplayRecorder::saveTo(const std::string& path) const {
    // Written beside the target and renamed at the end, so a failed write leaves an existing file
    // at the path untouched.
    const std::string temporary = path + ".part";
    {
        std::ofstream target(temporary, std::ios::binary | std::ios::trunc);
        target.write(reinterpret_cast<const char*>(data.data()),
                     static_cast<std::streamsize>(data.size()));
        // Closed before the test because buffered bytes may fail only when they are flushed.
        target.close();
        if (!target) {
            diagnostics() << "Cannot write the replay '" << path << "'" << std::endl;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        diagnostics() << "Cannot write the replay '" << path << "'" << std::endl;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace zeph
