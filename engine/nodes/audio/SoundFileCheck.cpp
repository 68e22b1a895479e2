/*
 * Decides whether a sound file may go to the decoder, cheapest tests first. openSoundFile opens
 * the file, bounds its size and matches its first 12 bytes, then has readSoundFormat parse the
 * header and passes the claimed format to soundFormatProblem. In the string results, empty means
 * accepted and other text is the reason for refusal.
 */
#include "engine/nodes/audio/SoundFileCheck.h"

#include "engine/nodes/FileStream.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <cstring>

namespace zeph {

namespace {

// RIFF is a container for other kinds of data too, so bytes 8 to 11 must also name WAVE.
bool looksLikeSound(const std::string& head) {
    return (head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "WAVE") == 0) ||
           head.compare(0, 4, "OggS") == 0 || head.compare(0, 4, "fLaC") == 0;
}

} // namespace

std::string soundFormatProblem(const SoundFormat& format, const SoundLimits& limits) {
    if (format.channels < 1 || format.channels > kMaxSoundChannels) {
        return "it claims " + std::to_string(format.channels) + " channels (1 to " +
               std::to_string(kMaxSoundChannels) + " can be played)";
    }
    // Comes after the general range test, so 9 channels are reported by number, while 2 channels
    // under a limit of 1 give the caller's own wording.
    if (format.channels > limits.maxChannels) {
        return limits.undecodable;
    }
    if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate) {
        return "it claims " + std::to_string(format.sampleRate) + " samples a second (" +
               std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) +
               " can be played)";
    }
    // At most a day of 192 kHz: far below 2^64.
    if (format.framesKnown && format.frames > limits.maxSeconds * format.sampleRate) {
        // At 48000 samples a second, 24 hours allow 4147200000 frames; exactly that many still
        // pass, and so does an unknown length.
        return limits.tooLong;
    }
    return "";
}

SoundFormat openedSoundFormat(const sf::InputSoundFile& input) {
    SoundFormat format;
    format.channels = input.getChannelCount();
    format.sampleRate = input.getSampleRate();
    // SFML counts the samples of all channels together: 88200 stereo samples are 44100 frames.
    // Zero channels must not reach the division.
    format.frames = format.channels == 0 ? 0 : input.getSampleCount() / format.channels;
    format.framesKnown = true;
    return format;
}

std::string openSoundFile(const std::string& fileName, const SoundLimits& limits,
                          FileStream& file) {
    int error = 0;
    if (!file.open(fileName, error)) {
        return std::strerror(error);
    }
    if (file.size() == 0) {
        return "the file is empty";
    }
    if (file.size() > limits.maxFileBytes) {
        return "the file is larger than " + std::to_string(limits.maxFileBytes >> 20) + " MB";
    }
    std::string head;
    if (!file.readAt(0, 12, head) || !looksLikeSound(head)) {
        return "not a WAV, OGG or FLAC file";
    }
    SoundFormat format;
    std::string problem;
    if (!readSoundFormat(file, format, problem)) {
        // An empty problem must not be returned here, because the caller would take it as
        // acceptance.
        return problem.empty() ? limits.undecodable : problem;
    }
    return soundFormatProblem(format, limits);
}

} // namespace zeph
