/*
 * Samples a level's creature tick by tick into a track, and plays such a track back as a
 * translucent sprite. Recording stores tick n at index n - 1 and follow reads the same index, so
 * the two must keep that offset together. ghostTrackOf builds a track by playing a replay headless
 * through recordCreature. A Ghost shares its track but owns its sprite node, which follow moves,
 * flips and shows or hides before draw paints it.
 */
#include "game/Ghost.h"

#include "engine/core/World.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "game/Level.h"
#include "game/ReplayCommand.h"

#include <box2d/box2d.h>
#include <json/value.h>
#include <mutex>

namespace zeph::game {

namespace {

// The creature's picture alone: its size, origin and sprite, without its body, children or
// identifier, so that nothing of the game can find it or touch it.
Json::Value creatureLook(const Json::Value& creature) {
    Json::Value look(Json::objectValue);
    look["type"] = "sprite";
    for (const char* key : {"size", "origin", "sprite"}) {
        if (creature.isMember(key)) {
            look[key] = creature[key];
        }
    }
    return look;
}

} // namespace

GhostFrame sampleCreature(const Level& level) {
    GhostFrame frame;
    const Node* creature = nullptr;
    for (const Node* child : level.children) {
        if (child->identifier == "player") {
            creature = child;
            break;
        }
    }
    if (creature == nullptr) {
        return frame;
    }
    if (const b2Body* body = creature->body) {
        // The body's position is in metres and pixelToMeter is used as pixels per metre: 3 m at a
        // factor of 50 gives 150 pixels.
        frame.x = body->GetPosition().x * level.pixelToMeter;
        frame.y = body->GetPosition().y * level.pixelToMeter;
    } else {
        frame.x = creature->getPosition().x;
        frame.y = creature->getPosition().y;
    }
    frame.flipped = creature->flipped;
    frame.shown = creature->render && !creature->dead;
    return frame;
}

void recordCreature(GhostTrack& track, const Level& level) {
    // Before the first update `ticks` is 0, and the unsigned subtraction below would wrap to a
    // huge index.
    if (level.ticks == 0) {
        return;
    }
    const std::size_t at = static_cast<std::size_t>(level.ticks - 1);
    if (at >= track.size()) {
        // With frames for ticks 1 to 3 and a call at tick 6, the track grows to six: indices 3 and
        // 4 repeat index 2, and index 5 is overwritten below. An empty track is padded with hidden
        // frames.
        track.resize(at + 1, track.empty() ? GhostFrame{} : track.back());
    }
    track[at] = sampleCreature(level);
}

GhostTrack ghostTrackOf(ReplayPlayer& replay, std::string& problem) {
    GhostTrack track;
    const Level* game = nullptr;
    const HeadlessReplay played = replayHeadless(replay, [&](const Level& level) {
        // The recording holds one game; a level after it (a restart) is not its creature.
        if (game == nullptr) {
            game = &level;
        }
        if (&level == game) {
            recordCreature(track, level);
        }
    });
    // A diverged run is no longer the recorded game, so its frames are discarded even though it
    // played.
    if (!played.played || played.diverged) {
        problem = played.problem;
        track.clear();
    }
    return track;
}

GhostTrack ghostTrackOfFile(const std::string& file, std::string& problem) {
    ReplayPlayer replay;
    if (!replay.load(file)) {
        problem = replay.error();
        return {};
    }
    return ghostTrackOf(replay, problem);
}

Ghost::Ghost(World* level, std::shared_ptr<const GhostTrack> ghostTrack)
    : track(std::move(ghostTrack)) {
    Json::Value creatureFile;
    if (loadJsonFile(kCreatureFile, creatureFile)) {
        creature.reset(createNode(level, creatureLook(creatureFile)));
    }
    if (creature != nullptr) {
        // Hidden until the first follow gives it a place.
        creature->render = false;
    }
}

// Defined here because destroying the unique_ptr needs the complete Node type, which the header
// only declares.
Ghost::~Ghost() = default;

void Ghost::follow(std::uint64_t tick) {
    current = GhostFrame{};
    // With 300 frames, tick 1 reads index 0 and tick 300 reads index 299; ticks 0 and 301 keep the
    // default frame, which is hidden.
    if (track != nullptr && tick > 0 && tick <= track->size()) {
        current = (*track)[static_cast<std::size_t>(tick - 1)];
    }
    if (creature == nullptr) {
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(creature->transformMutex);
        creature->setPosition(current.x, current.y);
    }
    if (creature->flipped != current.flipped) {
        creature->setFlipped(current.flipped);
    }
    // Comes after the flip, so that the vertices end up with kAlpha whatever the flip did to them.
    fade();
    creature->render = current.shown;
}

void Ghost::fade() {
    auto* sprite = dynamic_cast<SpriteNode*>(creature.get());
    if (sprite == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(sprite->transformMutex);
    for (sf::Vertex& vertex : sprite->vertices) {
        vertex.color.a = kAlpha;
    }
}

void Ghost::draw(sf::RenderTarget& target, sf::RenderStates states, float frameTime) {
    if (creature != nullptr) {
        creature->draw(target, states, frameTime);
    }
}

bool Ghost::shown() const {
    return creature != nullptr && creature->render && current.shown;
}

} // namespace zeph::game
