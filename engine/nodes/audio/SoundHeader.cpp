#include "engine/nodes/audio/SoundHeader.h"

#include "engine/nodes/BinaryFields.h"
#include "engine/nodes/ByteSource.h"

#include <algorithm>

namespace zeph {

namespace {

// A WAV file with more chunks than this before its sound data is not a sound file anyone made:
// refused before walking them costs seconds.
constexpr int kMaxWavChunks = 4096;
// An OGG page is at most 27 + 255 + 255 * 255 bytes: the last two pages lie within this many
// bytes of the end.
constexpr std::uint64_t kOggTailBytes = 2 * 65536;
constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};

bool readWavFormatChunk(ByteSource& bytes, std::uint64_t at, SoundFormat& format,
                        std::uint64_t& bytesPerSample, std::string& problem) {
    std::string fields;
    if (!bytes.readAt(at, 16, fields)) {
        return false;
    }
    const std::uint64_t tag = littleEndian(fields, 0, 2);
    if (tag != 1 && tag != 0xFFFE) {
        problem = "its samples are stored in a way that cannot be decoded (WAV format " +
                  std::to_string(tag) + ")";
        return false;
    }
    format.channels = littleEndian(fields, 2, 2);
    format.sampleRate = littleEndian(fields, 4, 4);
    const std::uint64_t bits = littleEndian(fields, 14, 2);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        problem = "it holds samples of " + std::to_string(bits) +
                  " bits (8, 16, 24 or 32 can be decoded)";
        return false;
    }
    bytesPerSample = bits / 8;
    return true;
}

// Walks the chunks as the audio library does: from one chunk's declared end to the next,
// without padding, the last "fmt " before "data" counting.
bool readWav(ByteSource& bytes, SoundFormat& format, std::string& problem) {
    std::uint64_t at = 12;
    std::uint64_t bytesPerSample = 0;
    for (int chunk = 0; chunk < kMaxWavChunks; ++chunk) {
        std::string head;
        if (!bytes.readAt(at, 8, head)) {
            return false;
        }
        const std::uint64_t length = littleEndian(head, 4, 4);
        if (head.compare(0, 4, "fmt ") == 0) {
            if (!readWavFormatChunk(bytes, at + 8, format, bytesPerSample, problem)) {
                return false;
            }
        } else if (head.compare(0, 4, "data") == 0) {
            // Sound data before its format cannot be measured (the library would divide by
            // a sample size of zero).
            if (bytesPerSample == 0) {
                return false;
            }
            format.frames = length / bytesPerSample / std::max<std::uint64_t>(format.channels, 1);
            format.framesKnown = true;
            return true;
        }
        at += 8 + length;
    }
    return false;
}

// The largest granule position (samples of each channel up to the end of the page) among the
// pages that start in the last bytes of the file: at least the length the decoder works out.
std::uint64_t lastOggGranule(ByteSource& bytes) {
    const std::uint64_t size = bytes.size();
    const std::uint64_t start = size > kOggTailBytes ? size - kOggTailBytes : 0;
    std::string tail;
    if (!bytes.readAt(start, static_cast<std::size_t>(size - start), tail)) {
        return kNoGranule;
    }
    std::uint64_t largest = kNoGranule;
    for (std::size_t at = tail.find("OggS"); at != std::string::npos && at + 27 <= tail.size();
         at = tail.find("OggS", at + 1)) {
        const std::uint64_t granule = littleEndian(tail, at + 6, 8);
        if (tail[at + 4] != 0 || granule == kNoGranule) {
            continue;
        }
        largest = largest == kNoGranule ? granule : std::max(largest, granule);
    }
    return largest;
}

bool readOgg(ByteSource& bytes, SoundFormat& format, std::string& problem) {
    std::string page;
    if (!bytes.readAt(0, 27, page)) {
        return false;
    }
    const std::uint64_t segments = static_cast<unsigned char>(page[26]);
    std::string identification;
    if (!bytes.readAt(27 + segments, 16, identification)) {
        return false;
    }
    if (identification.compare(0, 7, "\x01vorbis") != 0) {
        problem = "it is an OGG file without Vorbis sound";
        return false;
    }
    format.channels = static_cast<unsigned char>(identification[11]);
    format.sampleRate = littleEndian(identification, 12, 4);
    const std::uint64_t granule = lastOggGranule(bytes);
    format.framesKnown = granule != kNoGranule;
    format.frames = format.framesKnown ? granule : 0;
    return true;
}

bool readFlac(ByteSource& bytes, SoundFormat& format) {
    std::string block;
    // The first metadata block must be STREAMINFO, 34 bytes at least.
    if (!bytes.readAt(4, 4 + 34, block) || (block[0] & 0x7F) != 0 || bigEndian(block, 1, 3) < 34) {
        return false;
    }
    // 20 bits of sample rate, 3 of channels minus one, 5 of bits minus one, 36 of samples.
    const std::uint64_t packed = bigEndian(block, 4 + 10, 8);
    format.sampleRate = packed >> 44;
    format.channels = ((packed >> 41) & 0x7) + 1;
    format.frames = packed & 0xFFFFFFFFFull;
    format.framesKnown = format.frames != 0;
    return true;
}

} // namespace

bool readSoundFormat(ByteSource& bytes, SoundFormat& format, std::string& problem) {
    format = SoundFormat{};
    problem.clear();
    std::string magic;
    if (!bytes.readAt(0, 12, magic)) {
        return false;
    }
    if (magic.compare(0, 4, "RIFF") == 0 && magic.compare(8, 4, "WAVE") == 0) {
        return readWav(bytes, format, problem);
    }
    if (magic.compare(0, 4, "OggS") == 0) {
        return readOgg(bytes, format, problem);
    }
    if (magic.compare(0, 4, "fLaC") == 0) {
        return readFlac(bytes, format);
    }
    return false;
}

} // namespace zeph
