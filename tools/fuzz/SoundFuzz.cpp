// Feeds arbitrary bytes to the sound-file checks and, when they let a file through, to the
// decoder, as a sound node would: decoded whole into a buffer, and streamed from its file.
//
// The input is one file, a.sound. Its header is read on its own first; then the resource
// manager decodes it and the mixer streams it. A file that gets past the checks must decode
// within the limits: a buffer longer than the decoded-sound limit stops the run, and so does
// any allocation past libFuzzer's -malloc_limit_mb.
#include "engine/nodes/ByteSource.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/audio/Mixer.h"
#include "engine/nodes/audio/SoundFileCheck.h"
#include "engine/nodes/audio/SoundHeader.h"
#include "tools/fuzz/FuzzFiles.h"

#include <SFML/Audio/SoundBuffer.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zeph;

namespace {

Mixer* mixer = nullptr;

// Whether a decoded buffer keeps to what the checks allow.
bool withinLimits(const sf::SoundBuffer& buffer) {
    const std::uint64_t channels = buffer.getChannelCount();
    const std::uint64_t rate = buffer.getSampleRate();
    return channels >= 1 && channels <= 2 && rate >= kMinSampleRate && rate <= kMaxSampleRate &&
           buffer.getSampleCount() <=
               static_cast<std::uint64_t>(ResourceManager::kMaxSoundBufferSeconds) * rate *
                   channels;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfiles::enterScratchDirectory("sound-fuzz");
    mixer = new Mixer();
    mixer->available();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The header alone, from memory.
    MemoryBytes bytes(data, size);
    SoundFormat format;
    std::string problem;
    if (readSoundFormat(bytes, format, problem)) {
        soundFormatProblem(format, kStreamedSoundLimits);
    }

    // Decoded whole, as an effect. A fresh manager, so that nothing is remembered by name.
    fuzzfiles::writeFile("a.sound", std::string(reinterpret_cast<const char*>(data), size));
    {
        ResourceManager manager;
        const sf::SoundBuffer* buffer = manager.getSoundBuffer("a.sound");
        if (buffer != nullptr && !withinLimits(*buffer)) {
            std::abort();
        }
    }

    // Streamed, as music: opened, a little played, stopped.
    if (mixer->available()) {
        const VoiceId voice = mixer->stream("a.sound", VoiceSettings{});
        mixer->stop(voice);
    }
    return 0;
}
