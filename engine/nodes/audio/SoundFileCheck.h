#pragma once

#include "engine/nodes/audio/SoundHeader.h"

#include <cstdint>
#include <string>

namespace sf {
class InputSoundFile;
}

namespace zeph {

class FileStream;

// What a sound file must keep to for one use of it.
struct SoundLimits {
    std::uintmax_t maxFileBytes; // largest file
    std::uint64_t maxChannels;   // most channels this use plays (at most kMaxSoundChannels)
    std::uint64_t maxSeconds;    // longest sound
    const char* tooLong;         // why a longer sound is refused
    const char* undecodable;     // why a file that cannot be decoded is refused
};

// Channels and sample rates a sound may have at all: past these a header is not believed.
constexpr std::uint64_t kMaxSoundChannels = 8;
constexpr std::uint64_t kMinSampleRate = 8000;
constexpr std::uint64_t kMaxSampleRate = 192000;

// Sounds streamed from their file (music): read a little at a time, so the size only keeps
// out files that cannot be sound, and the length only claims no one could have made.
constexpr SoundLimits kStreamedSoundLimits{256u << 20, kMaxSoundChannels, 24 * 60 * 60,
                                           "it lasts longer than 24 hours",
                                           "it cannot be decoded as sound"};

// Why a sound of `format` is refused under `limits`, or "" when it may be decoded. Every
// product is taken in 64 bits from values already bounded, so no claim can overflow it.
std::string soundFormatProblem(const SoundFormat& format, const SoundLimits& limits);

// The format the audio library found when it opened `input`.
SoundFormat openedSoundFormat(const sf::InputSoundFile& input);

// Opens `fileName` into `file` and checks it before any decoder sees it: it must be a regular
// file (a named pipe or a device would block the decoder), hold at most limits.maxFileBytes
// bytes, not be empty, be a WAV, OGG or FLAC file whose header can be read, and claim a
// format within `limits`. Returns why not, or "" when it may be handed to the decoder (which
// should then read it from `file`, so that it reads the bytes checked).
std::string openSoundFile(const std::string& fileName, const SoundLimits& limits, FileStream& file);

} // namespace zeph
