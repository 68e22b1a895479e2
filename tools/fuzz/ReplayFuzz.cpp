// Feeds arbitrary bytes to the replay reader: the whole input is a replay file. It is read
// twice, as it is and with its last eight bytes replaced by the checksum of the bytes before
// them, so that inputs whose items hold together also pass the checksum and get played: every
// item is served through the call the application makes for it. The limits are lowered so that
// inputs of a few hundred kilobytes reach every one of them. The header's level file is hashed as
// it is before a replay plays (never opened unless it is a regular file within the scene loader's
// limit).
#include "engine/core/replay/ReplayPlayer.h"
#include "tools/fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstring>
#include <iostream>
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

// Takes every item the recording holds through the call the application's seam makes for it,
// until the recording ends or fails.
void play(ReplayPlayer& player) {
    // The recorded state hashes cannot match this stand-in for a game: they are not compared,
    // so that a recording plays to its end.
    player.verify = false;
    std::uint64_t stateHash = 0;
    // Each turn takes an item, except when the recorded item is a key or a joystick read this
    // loop does not make (a read index beyond the few it tries): the turns are bounded by the
    // number of items a replay may hold, so that such an item ends the play.
    for (std::uint64_t turn = 0;
         turn <= player.limits.items && !player.finished() && !player.failed(); ++turn) {
        switch (player.nextTag()) {
        case replay::Seed:
            stateHash ^= player.seed();
            break;
        case replay::KeyDown:
        case replay::KeyUp:
            // The recorded key is not known from here: every key is read once.
            for (int key = 0; key < sf::Keyboard::KeyCount; ++key) {
                player.keyRead(static_cast<sf::Keyboard::Key>(key));
            }
            break;
        case replay::Event:
            player.takeEvent();
            break;
        case replay::PauseOn:
        case replay::PauseOff:
            player.takePause();
            break;
        case replay::Joystick:
            for (unsigned index = 0; index < 4; ++index) {
                for (unsigned id = 0; id < sf::Joystick::Count; ++id) {
                    player.joystickRead(index, id);
                }
            }
            break;
        case replay::Mouse:
            player.mouseRead();
            break;
        case replay::TransitionDone:
            player.transitionDone();
            break;
        case replay::SceneChange:
            player.sceneChange();
            break;
        default:
            player.endTick([&stateHash] { return stateHash; });
            break;
        }
    }
}

void readAndPlay(std::vector<std::uint8_t> bytes) {
    ReplayPlayer player;
    player.limits = smallLimits();
    if (!player.loadBytes(std::move(bytes), "fuzz.replay")) {
        // Seen with ZEPH_FUZZ_VERBOSE set, when an input is replayed.
        std::cerr << player.error() << '\n';
        return;
    }
    bool readable = false;
    hashFileBytes(player.header().levelFile, &readable);
    play(player);
    std::cerr << "played " << player.tick() << " of " << player.recordedTicks() << " ticks"
              << (player.failed() ? ": " + player.error() : std::string()) << '\n';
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
