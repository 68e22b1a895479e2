/*
 * Checks that the header reader finds channels, sample rate and length in WAV, OGG and FLAC bytes,
 * and how it refuses bytes it cannot use. Tests build the bytes by hand or write a real file and
 * load it, then pass them through readFormat(). A refusal comes in two kinds: false with an empty
 * problem for damaged data, and false with a sentence for a sound kind that cannot be decoded.
 * Where a real file exists, SFML's own reader gives the reference values.
 */
#include "engine/nodes/audio/SoundHeader.h"

#include "engine/nodes/ByteSource.h"
#include "nodes/NodeTestFiles.h"
#include "support/SoundFiles.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace zeph;

namespace {

// Binary mode and stream buffer iterators keep each byte as it is, with no line end changed and no
// white space skipped. A file that cannot be opened gives an empty string.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool readFormat(const std::string& bytes, SoundFormat& format, std::string& problem) {
    MemoryBytes source(bytes.data(), bytes.size());
    return readSoundFormat(source, format, problem);
}

TEST(SoundHeaderTest, HeadersOfRealFilesAgreeWithTheAudioLibrary) {
    TempDir dir;
    struct Case {
        const char* name;
        unsigned channels;
        unsigned rate;
    };
    for (const Case& c : {Case{"tone.wav", 2, 44100}, Case{"tone.ogg", 1, 22050},
                          Case{"tone.flac", 2, 48000}, Case{"mono.wav", 1, 8000}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(writeToneWav(path, 1.5f, 440, 0.5f, c.channels, c.rate));
        sf::InputSoundFile library;
        ASSERT_TRUE(library.openFromFile(path));

        SoundFormat format;
        std::string problem;
        ASSERT_TRUE(readFormat(readBytes(path), format, problem)) << problem;
        EXPECT_EQ(problem, "");
        EXPECT_EQ(format.channels, library.getChannelCount());
        EXPECT_EQ(format.sampleRate, library.getSampleRate());
        EXPECT_TRUE(format.framesKnown);
        // The library counts samples over all channels, the reader counts frames: 132300 stereo
        // samples are 66150 frames.
        EXPECT_EQ(format.frames, library.getSampleCount() / library.getChannelCount());
    }
}

TEST(SoundHeaderTest, TheLastOggPageGivesTheLength) {
    TempDir dir;
    const std::string path = dir.file("long.ogg");
    ASSERT_TRUE(writeToneWav(path, 1, 440, 0.5f, 2, 44100));
    // The file holds about a second of sound, so a length of 2^62 can only come from the granule
    // position in the last page. The shift needs the 64-bit type, as it would overflow an int.
    ASSERT_TRUE(setLastOggGranule(path, std::uint64_t{1} << 62));
    SoundFormat format;
    std::string problem;
    ASSERT_TRUE(readFormat(readBytes(path), format, problem));
    EXPECT_EQ(format.channels, 2u);
    EXPECT_EQ(format.sampleRate, 44100u);
    EXPECT_EQ(format.frames, std::uint64_t{1} << 62);
    // The decoder believes it too.
    sf::InputSoundFile library;
    ASSERT_TRUE(library.openFromFile(path));
    EXPECT_GT(library.getSampleCount(), std::uint64_t{1} << 62);
}

TEST(SoundHeaderTest, WavHeadersAreReadAsTheDecoderWalksThem) {
    // The pieces cut from this string are the RIFF header (bytes 0 to 11), the format chunk (12 to
    // 35) and the data chunk's header (36 to 43). Its 4000 data bytes at 2 channels of 2 bytes
    // make 1000 frames.
    const std::string good = wavBytes(1, 2, 44100, 16, 4000, 4000);
    std::string dataFirst = good.substr(0, 12) + good.substr(36, 8) + good.substr(12, 24);
    // A "LIST" chunk of odd length before the format: chunks follow without padding.
    std::string listed =
        good.substr(0, 12) + "LIST" + std::string("\x03\0\0\0abc", 7) + good.substr(12);
    // Each of these chunks is only a name and a length of zero. The reader is expected to give up
    // on so many, although a valid format and data follow.
    std::string manyChunks = good.substr(0, 12);
    for (int i = 0; i < 5000; ++i) {
        manyChunks += std::string("junk\0\0\0\0", 8);
    }
    manyChunks += good.substr(12);
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        std::string problem;
        std::uint64_t frames;
    };
    // The last row declares 0xFFFFFFF0 data bytes but holds 4000. The declared length counts,
    // giving 4294967280 / 4 = 1073741820 frames.
    const Case cases[] = {
        {"plain", good, true, "", 1000},
        {"after a list chunk", listed, true, "", 1000},
        {"data before its format", dataFirst, false, "", 0},
        {"cut inside the format", good.substr(0, 30), false, "", 0},
        {"no data chunk", good.substr(0, 36), false, "", 0},
        {"5000 chunks first", manyChunks, false, "", 0},
        {"float samples", wavBytes(3, 2, 44100, 32, 4000, 4000), false,
         "its samples are stored in a way that cannot be decoded (WAV format 3)", 0},
        {"12-bit samples", wavBytes(1, 2, 44100, 12, 4000, 4000), false,
         "it holds samples of 12 bits (8, 16, 24 or 32 can be decoded)", 0},
        {"a data length beyond the file", wavBytes(1, 2, 4294967295u, 16, 0xFFFFFFF0u, 4000), true,
         "", 0xFFFFFFF0u / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundFormat format;
        std::string problem;
        EXPECT_EQ(readFormat(c.bytes, format, problem), c.read);
        EXPECT_EQ(problem, c.problem);
        if (c.read) {
            EXPECT_EQ(format.frames, c.frames);
        }
    }
}

TEST(SoundHeaderTest, FlacAndOggHeadersCutShortAreDamaged) {
    TempDir dir;
    for (const char* name : {"tone.ogg", "tone.flac"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        ASSERT_TRUE(writeToneWav(path, 0.5f));
        const std::string bytes = readBytes(path);
        SoundFormat format;
        std::string problem;
        EXPECT_TRUE(readFormat(bytes, format, problem));
        // In the OGG file, 4 and 20 bytes end inside the 27-byte page header and 40 inside the
        // first packet. In the FLAC file, 20 and 40 end inside the stream information, which runs
        // to byte 42.
        for (const std::size_t length : {std::size_t{4}, std::size_t{20}, std::size_t{40}}) {
            EXPECT_FALSE(readFormat(bytes.substr(0, length), format, problem)) << length;
            EXPECT_EQ(problem, "");
        }
    }
    // An OGG file whose first packet is not Vorbis (Opus, say).
    const std::string opus = std::string("OggS\0\x02", 6) + std::string(20, '\0') + "\x01\x13" +
                             "OpusHead" + std::string(11, '\0');
    SoundFormat format;
    std::string problem;
    // The hand-made page is complete: its segment table announces one segment of 0x13 = 19 bytes,
    // which are "OpusHead" and 11 zeros. The reader therefore reaches the packet and can name the
    // reason instead of treating the file as damaged.
    EXPECT_FALSE(readFormat(opus, format, problem));
    EXPECT_EQ(problem, "it is an OGG file without Vorbis sound");
}

} // namespace
