#pragma once

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sf {
class SoundBuffer;
}

namespace zeph {

class FileStream;

// Which volume control a sound answers to besides the master volume.
enum class SoundGroup { Effects, Music };

// A sound started by the mixer. It stays valid only as long as its voice is not handed to
// another sound: once the voice has been taken over, calls with the old id do nothing.
struct VoiceId {
    // Slot of the voice in its pool.
    int index = -1;
    // Which use of the slot this is; a stale id names no voice.
    std::uint32_t generation = 0;
    // Whether this id was ever handed out for a voice.
    bool valid() const { return index >= 0; }
};

// How a sound is to be played.
struct VoiceSettings {
    float volume = 100; // 0 to 100, before the group and master volumes
    float pitch = 1;    // playback speed factor
    bool loop = false;  // start over at the end until stopped
    // Volume group the sound belongs to.
    SoundGroup group = SoundGroup::Effects;
    std::optional<float> pan; // -1 (left) to 1 (right); none leaves the sound unplaced
};

// Plays every sound of the application through a fixed pool of voices: kEffectVoices voices
// for sounds from buffers and kStreamVoices voices for files streamed from disk (the audio
// library has a hard limit on voices, so scenes cannot make more).
//
// When every voice of a pool is busy, the oldest sound that does not loop is stopped and its
// voice is taken; when every busy voice loops, the new sound is not played. A sound's
// loudness is its own volume times its group's volume times the master volume (each 0 to
// 100), or silence while muted.
//
// Logic thread only: every SFML sound object is created, changed and destroyed there. The
// audio device is looked for at the first sound; without one the mixer stays silent and says
// so in one line.
class Mixer {
public:
    // Voices for decoded sounds.
    static constexpr int kEffectVoices = 32;
    // Voices for streamed music.
    static constexpr int kStreamVoices = 4;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Whether sounds can be heard: an audio device opened. Looked for once, at the first call.
    bool available();

    // Plays `buffer` (which must outlive the sound: the resource cache's buffers do).
    // Returns an invalid id when nothing is played.
    VoiceId play(const sf::SoundBuffer& buffer, const VoiceSettings& settings);
    // Streams the sound file `fileName` from disk, once it has passed the streamed-sound
    // checks (see openSoundFile). Returns an invalid id when nothing is played (the file
    // cannot be opened or fails the checks: one line says why).
    VoiceId stream(const std::string& fileName, const VoiceSettings& settings);
    // Stops the sound if it still owns its voice.
    void stop(VoiceId id);
    // Whether the sound still owns its voice and is playing or paused.
    bool playing(VoiceId id);
    // Moves the sound between the speakers: -1 left, 0 middle, 1 right.
    void setPan(VoiceId id, float pan);
    // Changes the sound's own volume (0 to 100, before the group and master volumes) while it
    // plays.
    void setVolume(VoiceId id, float volume);
    // Marks a looping sound as still wanted in this tick; see endTick.
    void keep(VoiceId id);
    // Stops every sound.
    void stopAll();

    // Ticks of the application (see Application::runTick). A looping sound that was not
    // kept during a tick is stopped at its end: a loop lasts while whoever started it
    // runs. Nothing is stopped while paused.
    void beginTick();
    void endTick();
    // Ticks begun so far.
    std::uint64_t tick() const { return ticks; }

    // Volumes from 0 to 100 (clamped); they apply to playing sounds at once.
    void setMasterVolume(float volume);
    float masterVolume() const { return master; }
    void setGroupVolume(SoundGroup group, float volume);
    float groupVolume(SoundGroup group) const;
    // Silences every sound, playing or started later, without changing the volumes.
    void setMuted(bool muted);
    bool muted() const { return isMuted; }
    // Pauses every playing sound; resumeAll continues them. Sounds started in between play.
    void pauseAll();
    void resumeAll();
    bool paused() const { return isPaused; }

    // Voices playing or paused now, of both pools.
    int busyVoices();
    // The volume (0 to 100) the sound plays at now, all controls applied; 0 when it no longer
    // owns its voice.
    float loudness(VoiceId id);
    // Sounds started since the mixer was made.
    std::uint64_t soundsStarted() const { return playCount; }

private:
    struct Voice {
        std::uint32_t generation = 0;
        std::uint64_t startedAt = 0; // play order, for taking the oldest voice
        std::uint64_t keptAt = 0;    // last tick a looping sound was kept
        float volume = 100;
        SoundGroup group = SoundGroup::Effects;
        bool loop = false;
        bool pausedByMixer = false;
    };
    struct EffectVoice : Voice {
        sf::Sound sound;
    };
    struct StreamVoice : Voice {
        // The file the music reads, checked before it was opened; declared first, so that it
        // outlives the music reading it.
        std::unique_ptr<FileStream> file;
        std::unique_ptr<sf::Music> music;
    };

    void createVoices();
    // Index of the voice to use in `pool`, or -1.
    template <class Pool> int freeVoice(Pool& pool);
    // The voice a new sound in `pool` takes, or -1 when none is free or there is no device.
    template <class Pool> int claimVoice(Pool& pool);
    sf::SoundSource* source(VoiceId id);
    Voice* voice(VoiceId id);
    VoiceId start(Voice& voice, sf::SoundSource& source, int index, const VoiceSettings& s);
    void applyVolume(Voice& voice, sf::SoundSource& source) const;
    void applyVolumes();
    template <class F> void forEachVoice(F&& f);

    std::optional<bool> deviceFound;
    std::vector<EffectVoice> effects;
    std::vector<StreamVoice> streams;
    std::uint64_t playCount = 0;
    std::uint64_t ticks = 0;
    float master = 100;
    float effectsVolume = 100;
    float musicVolume = 100;
    bool isMuted = false;
    bool isPaused = false;
};

} // namespace zeph
