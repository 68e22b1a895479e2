/*
 * Plays sounds through two fixed pools of voices, one for decoded buffers and one for files
 * streamed from disk. A play claims a voice, configures it in start and returns an id made of
 * index and generation, through which later calls reach that play until the voice is reused. The
 * pools stay empty until the first play or query finds an audio device, so without one every play
 * yields an empty id. Looping sounds must be kept between beginTick and endTick, or endTick stops
 * them.
 */
#include "engine/nodes/audio/Mixer.h"

#include "engine/nodes/FileStream.h"

#include "engine/nodes/audio/SoundFileCheck.h"
#include "engine/scene/Diagnostics.h"

#include <SFML/Audio/SoundBuffer.hpp>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <ostream>

namespace zeph {

namespace {

// Whether the audio library can open an output device. Asked of the library directly (it is
// loaded with SFML's audio module), before any SFML sound object exists: SFML would print a
// line for every object made without a device.
bool audioDeviceOpens() {
    using OpenDevice = void* (*)(const char*);
    using CloseDevice = char (*)(void*);
    auto open = reinterpret_cast<OpenDevice>(dlsym(RTLD_DEFAULT, "alcOpenDevice"));
    auto close = reinterpret_cast<CloseDevice>(dlsym(RTLD_DEFAULT, "alcCloseDevice"));
    if (open == nullptr || close == nullptr) {
        return false;
    }
    void* device = open(nullptr);
    if (device == nullptr) {
        return false;
    }
    close(device);
    return true;
}

float clampVolume(float volume) {
    // Tested before clamping because std::clamp hands a NaN straight back. A volume that is not
    // finite counts as full.
    return std::isfinite(volume) ? std::clamp(volume, 0.f, 100.f) : 100.f;
}

} // namespace

Mixer::Mixer() = default;

Mixer::~Mixer() {
    stopAll();
}

// The device is probed on the first call and the answer kept, so one connected later is not
// noticed. The voices are made only after a successful probe, since they contain SFML sound
// objects.
bool Mixer::available() {
    if (!deviceFound) {
        deviceFound = audioDeviceOpens();
        if (*deviceFound) {
            createVoices();
        } else {
            diagnostics() << "No audio device: running without sound" << std::endl;
        }
    }
    return *deviceFound;
}

void Mixer::createVoices() {
    effects = std::vector<EffectVoice>(kEffectVoices);
    streams = std::vector<StreamVoice>(kStreamVoices);
}

template <class F> void Mixer::forEachVoice(F&& f) {
    for (EffectVoice& v : effects) {
        f(v, v.sound);
    }
    for (StreamVoice& v : streams) {
        if (v.music) {
            f(v, *v.music);
        }
    }
}

// Returns the first stopped or unused voice. If none is free, it gives up the non-looping voice
// that started earliest: with starts 5, 3 and 8, where 3 loops, the voice started at 5 is taken.
// Looping voices are not taken over, so a pool full of them gives -1 and the new sound is not
// played.
template <class Pool> int Mixer::freeVoice(Pool& pool) {
    int oldest = -1;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        auto& candidate = pool[i];
        const sf::SoundSource* playing = nullptr;
        if constexpr (std::is_same_v<typename Pool::value_type, EffectVoice>) {
            playing = &candidate.sound;
        } else {
            playing = candidate.music.get();
        }
        if (playing == nullptr || playing->getStatus() == sf::SoundSource::Stopped) {
            return static_cast<int>(i);
        }
        if (!candidate.loop &&
            (oldest < 0 ||
             candidate.startedAt < pool[static_cast<std::size_t>(oldest)].startedAt)) {
            oldest = static_cast<int>(i);
        }
    }
    return oldest;
}

template <class Pool> int Mixer::claimVoice(Pool& pool) {
    return available() ? freeVoice(pool) : -1;
}

// Indices run through the effects first and then the streams, so kEffectVoices + 2 is streams[2].
// The generation must match as well: once a voice has been reused, an id from its earlier play
// finds null and cannot stop or change the newer sound.
Mixer::Voice* Mixer::voice(VoiceId id) {
    if (id.index < 0) {
        return nullptr;
    }
    Voice* found = nullptr;
    if (id.index < static_cast<int>(effects.size())) {
        found = &effects[static_cast<std::size_t>(id.index)];
    } else if (id.index - kEffectVoices >= 0 &&
               id.index - kEffectVoices < static_cast<int>(streams.size())) {
        found = &streams[static_cast<std::size_t>(id.index - kEffectVoices)];
    }
    return found != nullptr && found->generation == id.generation ? found : nullptr;
}

// Can be null even for a current id, because a stopped stream has given up its music object.
sf::SoundSource* Mixer::source(VoiceId id) {
    if (voice(id) == nullptr) {
        return nullptr;
    }
    if (id.index < kEffectVoices) {
        return &effects[static_cast<std::size_t>(id.index)].sound;
    }
    return streams[static_cast<std::size_t>(id.index - kEffectVoices)].music.get();
}

VoiceId Mixer::start(Voice& v, sf::SoundSource& src, int index, const VoiceSettings& s) {
    // Makes the ids of this voice's earlier plays stale.
    ++v.generation;
    v.startedAt = ++playCount;
    // Counts as kept in the current tick, so a loop started now survives this tick's endTick.
    v.keptAt = ticks;
    v.volume = clampVolume(s.volume);
    v.group = s.group;
    v.loop = s.loop;
    v.pausedByMixer = false;
    // A pitch that is not finite becomes 1; others are held between a sixteenth and sixteen times
    // normal speed.
    src.setPitch(std::isfinite(s.pitch) ? std::clamp(s.pitch, 1.f / 16, 16.f) : 1.f);
    if (s.pan) {
        const float pan = std::isfinite(*s.pan) ? std::clamp(*s.pan, -1.f, 1.f) : 0.f;
        // On a unit circle in front of the listener, so that only the direction changes.
        src.setRelativeToListener(true);
        src.setAttenuation(0);
        // For a pan of 0.6 this gives z = -0.8, which keeps the distance at 1. Clamping the pan to
        // -1 to 1 keeps the root real.
        src.setPosition(pan, 0, -std::sqrt(1 - pan * pan));
    } else {
        src.setRelativeToListener(true);
        src.setAttenuation(0);
        src.setPosition(0, 0, 0);
    }
    applyVolume(v, src);
    src.play();
    return VoiceId{index, v.generation};
}

VoiceId Mixer::play(const sf::SoundBuffer& buffer, const VoiceSettings& settings) {
    const int index = claimVoice(effects);
    if (index < 0) {
        return {};
    }
    EffectVoice& v = effects[static_cast<std::size_t>(index)];
    v.sound.stop();
    v.sound.setBuffer(buffer);
    v.sound.setLoop(settings.loop);
    return start(v, v.sound, index, settings);
}

VoiceId Mixer::stream(const std::string& fileName, const VoiceSettings& settings) {
    const int index = claimVoice(streams);
    if (index < 0) {
        return {};
    }
    StreamVoice& v = streams[static_cast<std::size_t>(index)];
    // Checked again here, since the file may have changed since its node loaded, and read
    // through the stream checked. A fresh object each time: an sf::Music that failed to open
    // keeps no file.
    auto file = std::make_unique<FileStream>();
    std::string problem = openSoundFile(fileName, kStreamedSoundLimits, *file);
    auto music = std::make_unique<sf::Music>();
    if (problem.empty() && !music->openFromStream(*file)) {
        problem = kStreamedSoundLimits.undecodable;
    }
    // The claimed voice is still untouched here, so when opening fails, a sound playing in it goes
    // on.
    if (!problem.empty()) {
        diagnostics() << "Could not stream sound from file (" << fileName << "): " << problem
                      << std::endl;
        return {};
    }
    // The old music goes before the file it reads.
    v.music = std::move(music);
    v.file = std::move(file);
    v.music->setLoop(settings.loop);
    return start(v, *v.music, kEffectVoices + index, settings);
}

void Mixer::stop(VoiceId id) {
    if (sf::SoundSource* src = source(id)) {
        src->stop();
        if (id.index >= kEffectVoices) {
            // Closes the file, too.
            StreamVoice& stream = streams[static_cast<std::size_t>(id.index - kEffectVoices)];
            stream.music.reset();
            stream.file.reset();
        }
    }
}

bool Mixer::playing(VoiceId id) {
    sf::SoundSource* src = source(id);
    // A paused sound counts as playing.
    return src != nullptr && src->getStatus() != sf::SoundSource::Stopped;
}

void Mixer::setPan(VoiceId id, float pan) {
    if (sf::SoundSource* src = source(id)) {
        pan = std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0.f;
        src->setPosition(pan, 0, -std::sqrt(1 - pan * pan));
    }
}

void Mixer::setVolume(VoiceId id, float volume) {
    Voice* v = voice(id);
    sf::SoundSource* src = source(id);
    if (v == nullptr || src == nullptr) {
        return;
    }
    v->volume = clampVolume(volume);
    applyVolume(*v, *src);
}

void Mixer::keep(VoiceId id) {
    if (Voice* v = voice(id)) {
        v->keptAt = ticks;
    }
}

// Clearing the pause marks keeps resumeAll from starting these sounds again. Stream objects are
// released afterwards, each music before the file it reads.
void Mixer::stopAll() {
    forEachVoice([](Voice& v, sf::SoundSource& src) {
        src.stop();
        v.pausedByMixer = false;
    });
    for (StreamVoice& v : streams) {
        v.music.reset();
        v.file.reset();
    }
}

void Mixer::beginTick() {
    ++ticks;
}

// Stops each loop that was neither started nor kept since beginTick raised the tick number. While
// paused nothing is stopped, so loops wait for resumeAll.
void Mixer::endTick() {
    if (isPaused) {
        return;
    }
    forEachVoice([this](Voice& v, sf::SoundSource& src) {
        if (v.loop && v.keptAt != ticks && src.getStatus() != sf::SoundSource::Stopped) {
            src.stop();
        }
    });
}

void Mixer::applyVolume(Voice& v, sf::SoundSource& src) const {
    const float group = v.group == SoundGroup::Music ? musicVolume : effectsVolume;
    // The voice, group and master volumes multiply as percentages: 80, 50 and 50 give 20. Muting
    // changes only the result, so unmuting brings the old levels back.
    src.setVolume(isMuted ? 0.f : v.volume * group / 100 * master / 100);
}

void Mixer::applyVolumes() {
    forEachVoice([this](Voice& v, sf::SoundSource& src) { applyVolume(v, src); });
}

void Mixer::setMasterVolume(float volume) {
    master = clampVolume(volume);
    applyVolumes();
}

void Mixer::setGroupVolume(SoundGroup group, float volume) {
    (group == SoundGroup::Music ? musicVolume : effectsVolume) = clampVolume(volume);
    applyVolumes();
}

float Mixer::groupVolume(SoundGroup group) const {
    return group == SoundGroup::Music ? musicVolume : effectsVolume;
}

void Mixer::setMuted(bool muted) {
    isMuted = muted;
    applyVolumes();
}

void Mixer::pauseAll() {
    isPaused = true;
    forEachVoice([](Voice& v, sf::SoundSource& src) {
        // Only sounds playing at this moment are marked, which is how resumeAll knows what to
        // start again.
        if (src.getStatus() == sf::SoundSource::Playing) {
            src.pause();
            v.pausedByMixer = true;
        }
    });
}

void Mixer::resumeAll() {
    isPaused = false;
    forEachVoice([this](Voice& v, sf::SoundSource& src) {
        if (v.pausedByMixer) {
            v.pausedByMixer = false;
            // The tick number may have moved on during the pause; without this, an endTick in the
            // current tick would stop a resumed loop.
            v.keptAt = ticks;
            src.play();
        }
    });
}

// Gives the volume after group, master and mute are applied, not the one requested, and 0 for a
// stale id.
float Mixer::loudness(VoiceId id) {
    sf::SoundSource* src = source(id);
    return src != nullptr ? src->getVolume() : 0.f;
}

int Mixer::busyVoices() {
    int busy = 0;
    forEachVoice([&busy](Voice&, sf::SoundSource& src) {
        if (src.getStatus() != sf::SoundSource::Stopped) {
            ++busy;
        }
    });
    return busy;
}

} // namespace zeph
