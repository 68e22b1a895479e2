/*
 * Plays one sound through the world's mixer, from a shared decoded buffer or streamed from its
 * file. load() reads the settings and prepares one of the two sources; updateSelf() starts the
 * sound on the first update and after a gap in updates, and play() replaces the voice held so far.
 * Without a mixer nothing plays.
 */
#include "engine/nodes/SoundNode.h"

#include "engine/core/World.h"
#include "engine/nodes/FileStream.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/audio/SoundFileCheck.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <algorithm>
#include <json/value.h>
#include <ostream>

namespace zeph {

SoundNode::SoundNode(World* world) : Node(world) {}

SoundNode::~SoundNode() {
    // Reaches the mixer through `world`, so a non-null world must still be alive when the node is
    // destroyed.
    stop();
}

Mixer* SoundNode::mixer() const {
    return world != nullptr ? world->mixer() : nullptr;
}

bool SoundNode::load(Json::Value& json) {
    using namespace jsonread;
    if (!Node::load(json)) {
        return false;
    }
    file = readString(json, "file", "");
    settings.volume = readFloat(json, "volume", 100);
    settings.pitch = readFloat(json, "pitch", 1);
    settings.loop = readBool(json, "loop", false);
    stream = readBool(json, "stream", false);
    positional = readBool(json, "positional", false);
    const std::string group = readString(json, "group", "effects");
    if (group == "music") {
        settings.group = SoundGroup::Music;
    } else {
        if (group != "effects") {
            diagnostics() << "Sound group \"" << group << "\" is neither \"effects\" nor "
                          << "\"music\", using \"effects\"" << std::endl;
        }
        settings.group = SoundGroup::Effects;
    }

    // Without an audio device nothing is decoded: the mixer has said so once.
    Mixer* output = mixer();
    // No file name or no device is not a load failure: the node stays in the scene without
    // preparing a source.
    if (file.empty() || output == nullptr || !output->available()) {
        return true;
    }
    if (stream) {
        streamUsable = streamable();
    } else {
        buffer = getResourceManager()->getSoundBuffer(file);
    }
    return true;
}

// Opens the file only as a trial, at load time, so a bad one is reported once here; play() later
// gives the mixer the file name, not this stream.
bool SoundNode::streamable() const {
    FileStream opened;
    std::string problem = openSoundFile(file, kStreamedSoundLimits, opened);
    if (problem.empty()) {
        sf::InputSoundFile probe;
        // When it cannot, the audio library says why first, without the file's name.
        problem = probe.openFromStream(opened)
                      ? soundFormatProblem(openedSoundFormat(probe), kStreamedSoundLimits)
                      : kStreamedSoundLimits.undecodable;
    }
    if (!problem.empty()) {
        diagnostics() << "Could not stream sound from file (" << file << "): " << problem
                      << std::endl;
    }
    return problem.empty();
}

void SoundNode::updateSelf(sf::Time /*dt*/) {
    Mixer* output = mixer();
    if (output == nullptr) {
        return;
    }
    const std::uint64_t now = output->tick();
    // After an update at tick 7, one at tick 8 carries on (8 < 8 is false), while one at tick 10
    // restarts the sound (8 < 10).
    const bool resumed = !updatedBefore || lastUpdateTick + 1 < now;
    updatedBefore = true;
    lastUpdateTick = now;
    if (resumed) {
        play();
        return;
    }
    if (settings.loop) {
        output->keep(voice);
    }
    if (positional && output->playing(voice)) {
        output->setPan(voice, panFromPosition());
    }
}

void SoundNode::play() {
    Mixer* output = mixer();
    if (output == nullptr) {
        return;
    }
    // The node remembers a single voice, so the old one is stopped before its id is overwritten
    // and lost.
    output->stop(voice);
    voice = VoiceId{};
    // A copy, so the computed pan never enters the stored settings.
    VoiceSettings now = settings;
    if (positional) {
        now.pan = panFromPosition();
    }
    if (buffer != nullptr) {
        voice = output->play(*buffer, now);
    } else if (stream && streamUsable) {
        voice = output->stream(file, now);
    }
}

void SoundNode::setVolume(float volume) {
    // Stored as well as sent to the current voice, so the next play() starts at this volume.
    settings.volume = volume;
    if (Mixer* output = mixer()) {
        output->setVolume(voice, volume);
    }
}

void SoundNode::stop() {
    if (Mixer* output = mixer()) {
        output->stop(voice);
    }
    voice = VoiceId{};
}

bool SoundNode::isPlaying() {
    Mixer* output = mixer();
    return output != nullptr && output->playing(voice);
}

float SoundNode::panFromPosition() {
    const std::optional<sf::View> shownView = world != nullptr ? world->logicView() : std::nullopt;
    if (!shownView) {
        return 0;
    }
    const sf::View& view = *shownView;
    const float left = view.getCenter().x - view.getSize().x / 2;
    const float width = view.getSize().x;
    // Negated so that a NaN width is caught along with zero and negative ones, before the
    // division.
    if (!(width > 0)) {
        return 0;
    }
    const float x = getWorldPosition().x;
    // Maps the left edge to -1, the centre to 0 and the right edge to 1. With left 0 and width
    // 800, x = 600 gives 0.5, and x = 1000 gives 1.5, clamped to 1.
    return std::clamp(2 * (x - left) / width - 1, -1.f, 1.f);
}

} // namespace zeph
