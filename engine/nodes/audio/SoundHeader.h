#pragma once

#include <cstdint>
#include <string>

namespace zeph {

class ByteSource;

// What a sound file says of the sound in it, as its header states it (wide enough for any
// claim).
struct SoundFormat {
    std::uint64_t channels = 0;
    std::uint64_t sampleRate = 0; // samples per second of each channel
    std::uint64_t frames = 0;     // samples of each channel, when framesKnown
    bool framesKnown = false;     // false for a FLAC file that leaves its length open
};

// Reads the format of the WAV, OGG (Vorbis) or FLAC file in `bytes` from its header alone,
// the way the audio library finds it: a WAV file's "fmt " and "data" chunks, an OGG file's
// Vorbis identification header and the largest granule position among its last pages, a FLAC
// file's STREAMINFO block. False when the header is damaged or missing; `problem` then says
// why when there is more to say than that (samples the decoder does not take, for example).
// Nothing but the header is read, and nothing is allocated after what it claims.
bool readSoundFormat(ByteSource& bytes, SoundFormat& format, std::string& problem);

} // namespace zeph
