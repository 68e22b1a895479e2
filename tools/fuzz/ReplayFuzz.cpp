// Feeds arbitrary bytes to the replay reader: the whole input is a replay file. It is read
// twice, as it is and with its last eight bytes replaced by the checksum of the bytes before
// them, so that inputs whose items hold together also pass the checksum and get played: every
// item is served through the player's calls in the order the game would ask for them. The
// limits are lowered so that inputs of a few hundred kilobytes reach every one of them. The
// header's level file is looked up as a replay's is before it plays (never opened unless it is
// a regular file within the scene loader's size limit).
#include "engine/core/ReplayPlayer.h"
#include "game/GameReplays.h"
#include "tools/fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace zeph;

namespace {

ReplayLimits smallLimits() {
    ReplayLimits limits;
    limits.bytes = 128 * 1024;
    limits.ticks = 2048;
    limits.items = 8192;
    limits.events = 256;
    limits.joystickReadings = 256;
    return limits;
}

// Takes what the recording holds, as the application's seam asks for it, until it ends or
// fails.
void play(ReplayPlayer& player) {
    player.verify = true;
    unsigned readIndex = 0;
    while (!player.finished() && !player.failed()) {
        switch (player.pending()) {
        case ReplayPlayer::Pending::Event:
            player.takeEvent();
            continue;
        case ReplayPlayer::Pending::PauseOn:
        case ReplayPlayer::Pending::PauseOff:
            player.takePause();
            continue;
        case ReplayPlayer::Pending::Other:
            break;
        }
        player.seed();
        player.keyRead(static_cast<sf::Keyboard::Key>(readIndex % sf::Keyboard::KeyCount));
        player.joystickRead(readIndex % 4, readIndex % sf::Joystick::Count);
        player.transitionDone();
        ++readIndex;
        player.endTick([&readIndex] { return std::uint64_t{readIndex}; });
    }
}

void readAndPlay(std::vector<std::uint8_t> bytes) {
    ReplayPlayer player;
    player.limits = smallLimits();
    if (player.loadBytes(std::move(bytes), "fuzz.replay")) {
        game::replayProblem(player.header());
        play(player);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfiles::enterScratchDirectory("replay");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    readAndPlay(bytes);
    if (size >= 8) {
        replay::Fnv64 checksum;
        checksum.add(data, size - 8);
        const std::uint64_t value = checksum.value();
        for (int i = 0; i < 8; ++i) {
            bytes[size - 8 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(value >> (8 * i));
        }
        readAndPlay(std::move(bytes));
    }
    return 0;
}
