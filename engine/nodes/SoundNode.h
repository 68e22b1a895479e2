#pragma once

#include "engine/nodes/audio/Mixer.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>

namespace sf {
class SoundBuffer;
}

namespace zeph {

// Plays a sound file through the application's mixer. Description keys: "file", "volume"
// (0 to 100), "pitch", "loop", "stream" (read from disk while playing instead of decoded
// whole, for music), "group" ("effects" or "music") and "positional" (panned between the
// speakers by the node's x across the view).
//
// When it plays: at every tick in which the node is updated after not having been updated in
// the tick before, that is, at its first update (a node created active in an active parent)
// and whenever it runs again after it, or any node above it, was inactive for at least one
// tick. So a "death" child switched on by the game plays the sounds inside it. play() starts
// it from code as well. A looping sound lasts while the node keeps being updated: it stops at
// the end of a tick in which the node was not updated (inactive, or its scene no longer
// runs). A sound that does not loop plays to its end. Deleting the node stops its sound.
//
// Logic thread only, like the mixer.
class SoundNode : public Node {
public:
    // A silent sound node of `world`; load reads its file and settings.
    explicit SoundNode(World* world);
    ~SoundNode() override;

    bool load(Json::Value& json) override;
    void updateSelf(sf::Time dt) override;

    // Starts the sound from the beginning (stopping its previous play).
    void play();
    // Stops the sound.
    void stop();
    // Sets settings.volume (0 to 100), also for the sound playing now.
    void setVolume(float volume);
    // Whether its sound is playing now.
    bool isPlaying();

    // From the description; set by load.
    std::string file;
    VoiceSettings settings;
    bool stream = false;
    bool positional = false;

private:
    Mixer* mixer() const;
    // The node's x in the view, as a pan from -1 (left edge) to 1 (right edge).
    float panFromPosition();
    // Whether `file` can be streamed: its header and what the audio library makes of it keep
    // to the streamed-sound limits. Says why in one line when not (or the library does).
    bool streamable() const;

    // The decoded sound, owned by the resource manager; null when streamed or unusable.
    const sf::SoundBuffer* buffer = nullptr;
    // Whether the streamed file passed its checks.
    bool streamUsable = false;
    VoiceId voice;
    // The mixer's tick at the last update, once there was one.
    std::uint64_t lastUpdateTick = 0;
    bool updatedBefore = false;
};

} // namespace zeph
