#pragma once

#include <SFML/Graphics/RenderStates.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sf {
class RenderTarget;
} // namespace sf

namespace zeph {
class Node;
class ReplayPlayer;
class World;
} // namespace zeph

namespace zeph::game {

class Level;

// Where the creature of a game was after one tick of its level.
struct GhostFrame {
    // Centre in the level's pixels.
    float x = 0;
    float y = 0;
    bool flipped = false;
    // Whether it was there to be seen (not yet gone at the game over).
    bool shown = false;
};

// The creature's way through a whole game: frame n is where it was after tick n + 1 of its
// level (Level::ticks).
using GhostTrack = std::vector<GhostFrame>;

// Where the level's creature (its direct child "player") is now; not shown when it has none.
GhostFrame sampleCreature(const Level& level);
// Puts the creature's place now into `track` at the level's tick (ticks missed repeat the
// frame before them).
void recordCreature(GhostTrack& track, const Level& level);
// The track of the creature of the game `replay` holds (loaded, not yet played), played
// headless; empty with `problem` naming why when it cannot be played.
GhostTrack ghostTrackOf(ReplayPlayer& replay, std::string& problem);
// The same for the replay file `file`, loaded first.
GhostTrack ghostTrackOfFile(const std::string& file, std::string& problem);

// Another run's creature drawn as a translucent shape moving as it moved then, at the same tick
// of its level. It takes no part in the game: no body, not a node of the scene (so it is in no
// state hash), and it reads nothing the logic writes but the tick number.
class Ghost {
public:
    // The creature's look, from the player's node file; not drawn when that cannot be read.
    static constexpr const char* kCreatureFile = "assets/scripts/player.json";
    // How opaque the ghost is drawn, 0 to 255.
    static constexpr std::uint8_t kAlpha = 110;

    // Logic thread, while `level` loads or before it runs; `track` is shared and never changed.
    Ghost(World* level, std::shared_ptr<const GhostTrack> track);
    ~Ghost();
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    // Shows the frame of the level's tick `tick` (1 for the first); hidden past the track's end.
    // Logic thread.
    void follow(std::uint64_t tick);
    // Render thread, inside the level's drawing (its transform in `states`).
    void draw(sf::RenderTarget& target, sf::RenderStates states, float frameTime);
    // Whether it is drawn now.
    bool shown() const;
    // The frame it shows now.
    const GhostFrame& frame() const { return current; }

private:
    void fade();

    std::shared_ptr<const GhostTrack> track;
    std::unique_ptr<Node> creature;
    GhostFrame current;
};

} // namespace zeph::game
