/*
 * Makes sound files for tests and measures what an audio run recorded. One part writes input:
 * tones, WAV headers that may disagree with their data, and an OGG file patched to claim another
 * length. The other part runs tests of this same program in a child process, whose audio device
 * writes out.wav into a shared folder. The child notes the size of that file at named moments and
 * leaves the notes in marks.txt. After the child has ended, the parent reads both files and turns
 * the byte counts into frame numbers, so the folder is what links the two processes.
 */
#include "support/SoundFiles.h"

#include <SFML/Audio/OutputSoundFile.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool writeToneWav(const std::string& path, float seconds, float frequency, float amplitude,
                  unsigned channels, unsigned rate) {
    // A fraction of a frame is dropped: 0.5 s at 22050 Hz gives 11025 frames, which with 2
    // channels is 22050 samples.
    const std::size_t frames = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    std::vector<sf::Int16> samples(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // With amplitude 0.8 the peak is 32767 * 0.8, rounded to 26214. An amplitude above 1 would
        // no longer fit 16 bits.
        const auto value = static_cast<sf::Int16>(
            std::lround(32767.0 * amplitude * std::sin(2 * 3.14159265358979 * frequency * t)));
        for (unsigned c = 0; c < channels; ++c) {
            samples[i * channels + c] = value;
        }
    }
    sf::OutputSoundFile file;
    if (!file.openFromFile(path, rate, channels)) {
        return false;
    }
    // SFML counts samples over all channels here, not frames, hence the size of the whole vector.
    file.write(samples.data(), samples.size());
    return true;
}

double Recording::rms(std::size_t first, std::size_t last, int channel) const {
    // Only the end is clamped; a range that starts past the end is then empty and gives 0.
    last = std::min(last, frames());
    if (first >= last) {
        return 0;
    }
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t frame = first; frame < last; ++frame) {
        for (unsigned c = 0; c < channels; ++c) {
            // A channel number the recording does not have matches nothing, so `count` stays 0 and
            // the result is 0 instead of a division by zero.
            if (channel < 0 || static_cast<unsigned>(channel) == c) {
                const double v = samples[frame * channels + c];
                sum += v * v;
                ++count;
            }
        }
    }
    return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
}

namespace {
// Goes from the highest byte down, so the bytes 10 00 00 00 give 16. The caller must have checked
// that four bytes follow `at`. Without the unsigned cast, a byte above 0x7F could be sign-extended
// and overwrite the higher bits.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}
std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
} // namespace

namespace {

// Lowest byte first: 22050 is 0x5622, so a count of 2 appends 22 56. Bits above `count` bytes are
// dropped.
void appendLittleEndian(std::string& bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The checksum of an OGG page: CRC-32 with polynomial 0x04C11DB7, unreflected, from 0.
std::uint32_t oggChecksum(const std::string& page) {
    std::uint32_t crc = 0;
    for (const char byte : page) {
        // Unreflected means that each byte enters at the top of the register, and the bit shifted
        // out at the top decides whether the polynomial is applied.
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

} // namespace

std::string wavBytes(unsigned formatTag, unsigned channels, std::uint32_t rate, unsigned bits,
                     std::uint32_t dataLength, std::size_t dataBytes) {
    std::string bytes = "RIFF";
    // 36 is "WAVE" (4), the whole "fmt " chunk (8 + 16) and the header of the data chunk (8). This
    // size follows the bytes really present, not the claimed `dataLength`.
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, formatTag, 2);
    appendLittleEndian(bytes, channels, 2);
    appendLittleEndian(bytes, rate, 4);
    // Bytes per second: 22050 Hz, 2 channels and 16 bits give 88200. The product is made in 64
    // bits and then cut to the four bytes of the field, so extreme header values are accepted.
    appendLittleEndian(bytes, std::uint64_t{rate} * channels * (bits / 8), 4);
    appendLittleEndian(bytes, channels * (bits / 8), 2);
    appendLittleEndian(bytes, bits, 2);
    bytes += "data";
    appendLittleEndian(bytes, dataLength, 4);
    return bytes + std::string(dataBytes, '\0');
}

bool setLastOggGranule(const std::string& path, std::uint64_t granule) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The last page is taken to begin at the last "OggS"; 27 bytes is the fixed part of a page
    // header. A file that cannot be read gives no bytes and ends here too.
    const std::size_t page = bytes.rfind("OggS");
    if (page == std::string::npos || page + 27 > bytes.size()) {
        return false;
    }
    // The granule position fills bytes 6 to 13 of the page, after the capture pattern, the version
    // and the flags.
    for (int i = 0; i < 8; ++i) {
        bytes[page + 6 + static_cast<std::size_t>(i)] =
            static_cast<char>((granule >> (8 * i)) & 0xFF);
    }
    // The checksum covers its own field, bytes 22 to 25, as zeros, so the old value must go before
    // the new one is computed.
    for (std::size_t i = 22; i < 26; ++i) {
        bytes[page + i] = 0;
    }
    const std::uint32_t checksum = oggChecksum(bytes.substr(page));
    for (int i = 0; i < 4; ++i) {
        bytes[page + 22 + static_cast<std::size_t>(i)] =
            static_cast<char>((checksum >> (8 * i)) & 0xFF);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

bool readRecording(const std::string& path, Recording& recording) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    // Chunks start after the 12 bytes of "RIFF", size and "WAVE". The walk ends at the data chunk,
    // so the format must have been read before it; otherwise `format` is still 0 and the file is
    // refused.
    std::size_t at = 12;
    unsigned bits = 0;
    std::uint16_t format = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = le32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            format = le16(bytes, body);
            recording.channels = le16(bytes, body + 2);
            recording.rate = le32(bytes, body + 4);
            bits = le16(bytes, body + 14);
            // 0xFFFE marks the extensible layout, where the real format code is kept further on in
            // the chunk.
            if (format == 0xFFFE && body + 26 <= bytes.size()) {
                format = le16(bytes, body + 24); // the sub-format's first two bytes
            }
        } else if (id == "data") {
            if (size == 0 || body + size > bytes.size()) {
                size = bytes.size() - body;
            }
            // Format 3 is IEEE float; the copy below needs 32-bit samples, and the division needs
            // at least one channel.
            if (format != 3 || bits != 32 || recording.channels == 0) {
                return false;
            }
            // Rounds down to whole frames, as a file still being written may end in the middle of
            // one: 30 bytes of stereo are 7 samples, of which 6 are kept.
            const std::size_t count = size / 4 / recording.channels * recording.channels;
            recording.samples.resize(count);
            std::memcpy(recording.samples.data(), bytes.data() + body, count * 4);
            return true;
        }
        // Chunks are padded to an even length: a size of 5 is followed by one extra byte.
        at = body + size + (size & 1);
    }
    return false;
}

int runTestInChild(const std::string& filter, const std::vector<std::string>& environment,
                   const std::string& stderrFile) {
    // The changes are made to a copy, so the environment of this process stays as it was.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        variables.emplace_back(*entry);
    }
    for (const std::string& change : environment) {
        // "NAME=value" sets the variable, a bare "NAME" removes it.
        const std::size_t equals = change.find('=');
        // The "=" belongs to the compared prefix, so that changing "HOME" leaves "HOMEPAGE=..."
        // alone.
        const std::string name =
            (equals == std::string::npos ? change : change.substr(0, equals)) + "=";
        variables.erase(std::remove_if(variables.begin(), variables.end(),
                                       [&](const std::string& v) { return v.rfind(name, 0) == 0; }),
                        variables.end());
        if (equals != std::string::npos) {
            variables.push_back(change);
        }
    }
    std::vector<char*> envp;
    // `envp` points into the strings of `variables`, which must not be changed or moved from here
    // until the spawn.
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filterArgument = "--gtest_filter=" + filter;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filterArgument.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrFile.empty()) {
        // Opens the file as descriptor 2 in the child only; the standard error of this process is
        // not redirected.
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // A child ended by a signal has no exit status and counts as -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::size_t fileBytes(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

std::size_t Recording::onset(std::size_t from, float level) const {
    // The level must be exceeded, not just reached, and the sign of a sample does not matter. With
    // `from` past the end the loop is skipped and frames() is returned.
    for (std::size_t frame = from; frame < frames(); ++frame) {
        for (unsigned c = 0; c < channels; ++c) {
            if (std::abs(samples[frame * channels + c]) > level) {
                return frame;
            }
        }
    }
    return frames();
}

bool recordInChild(const std::string& filter, const std::string& directory, RecordedRun& run) {
    const std::string conf = directory + "/alsoft.conf";
    const std::string out = directory + "/out.wav";
    {
        std::ofstream file(conf);
        file << "[general]\ndrivers=wave\n[wave]\nfile=" << out << "\n";
    }
    // The configuration file names the output file, so it must be written and closed before the
    // child starts.
    const int status = runTestInChild(
        filter, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf, "ZEPH_RECORDING_DIR=" + directory});
    EXPECT_EQ(status, 0) << "the child part failed";
    if (status != 0 || !readRecording(out, run.recording) || run.recording.channels == 0) {
        ADD_FAILURE() << "no recording";
        return false;
    }
    // Whatever is not samples is taken as header. With 8068 bytes and 2000 floats the header is 68
    // bytes; in stereo, a mark made at 4068 bytes is then frame 4000 / 8 = 500.
    const std::size_t header = fileBytes(out) - run.recording.samples.size() * sizeof(float);
    const std::size_t frameBytes = sizeof(float) * run.recording.channels;
    std::ifstream in(directory + "/marks.txt");
    std::string name;
    std::size_t bytes = 0;
    while (in >> name >> bytes) {
        // A mark made before any samples were in the file is frame 0; the check also keeps the
        // unsigned subtraction from wrapping.
        run.marks[name] = bytes > header ? (bytes - header) / frameBytes : 0;
    }
    return true;
}

// The notes reach the disk only here, so the object must be destroyed before the child exits.
RecordingMarks::~RecordingMarks() {
    std::ofstream out(directory + "/marks.txt");
    for (const auto& [name, count] : bytes) {
        out << name << " " << count << "\n";
    }
}

// A name used twice keeps its last size. Names must be single words, since recordInChild reads
// them back separated by white space.
void RecordingMarks::mark(const std::string& name) {
    bytes[name] = fileBytes(directory + "/out.wav");
}
