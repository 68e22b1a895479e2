#pragma once

#include "engine/core/World.h"
#include "engine/core/input/InputListeners.h"
#include "engine/core/input/ListenerRegistration.h"
#include "engine/scene/FailedFiles.h"
#include "engine/scene/UniformRandom.h"
#include "engine/scene/WatchedNode.h"

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeph {
class Application;
} // namespace zeph

namespace zeph::game {

class BestScore;
class Ghost;

// Something the player picked up during this tick's physics step, told to the game's feedback.
struct Pickup {
    enum class Kind { Eaten, HazardHit, PowerUp };
    Kind kind = Kind::HazardHit;
    // Where it was picked up, in the level's pixels.
    sf::Vector2f position;
    // Points an eaten animal gave.
    std::int32_t points = 0;
    // The object picked up: not owned, alive until the end of the Level's updateSelf.
    Node* object = nullptr;
};

// One row of the level's spawn table: in every regular spawn pass the node file `file` is
// dropped with this probability (1 or more: every pass; 0 or less: never).
struct SpawnEntry {
    float probability = 0;
    std::string file;
};

// Root of the game's scene: a World that rains objects down from above its top edge, keeps
// the score, runs the power-up effects and restarts the game from the scene file once the game
// is over and Up and Down are held together, or Enter, Space or the pad's A button is pressed.
//
// Everything here runs on the logic thread, including the writes the player and the pickups
// make from inside the physics step.
class Level : public World {
public:
    explicit Level(Application* application);
    ~Level() override;

    // The World's keys, then the spawn table from "objects" (malformed elements are skipped
    // with one line each). Always succeeds.
    bool load(Json::Value& json) override;
    // Restart keys, the World's tick, the timers, the speed effect's gravity and spawning.
    void updateSelf(sf::Time dt) override;
    // Draws the ghost (when racing one) over the scene, under the light and the overlay.
    void drawAfterChildren(sf::RenderTarget& target, sf::RenderStates states,
                           float frameTime) override;

    // Adds `points` to `score` (wrapping modulo 2^32) and shows "Score: <score>" in the ui's
    // "score" text node when there is one.
    void addScore(std::int32_t points);
    // Tells the feedback (which reads `pickups` while the ui is updated) of a pickup.
    void reportPickup(const Pickup& pickup) { pickups.push_back(pickup); }
    // Hands the score of the finished game to `bestScore` and shows the best score; once per
    // game, from the first tick of game over on (earlier when the application asks).
    void recordScore();

    // --- What the game around the level shows (logic thread; none of it is game state)
    // Races `ghost` from now on (null: none). Takes the lock the drawing holds.
    void setGhost(std::unique_ptr<Ghost> ghost);
    const Ghost* ghost() const { return racedGhost.get(); }
    // Shows "<text>" in the ui's "daily" text (the daily run's mark); "" shows nothing.
    void showDailyMark(const std::string& text);
    // Shows `text` in the "over" display's "rank" text.
    void showRank(const std::string& text);

    // --- Constants
    static constexpr float kFirstSpawnDelay = 2.0f;
    static constexpr float kSpawnInterval = 0.5f;
    static constexpr float kSpeedSpawnInterval = 0.25f;
    static constexpr float kRainbowSpawnInterval = 0.1f;
    static constexpr float kSpawnHeight = -200.0f;
    static constexpr float kSpeedGravity = 6.0f;
    static constexpr float kNormalGravity = 3.0f;
    static constexpr const char* kRainbowObjectFile = "assets/scripts/sheep_rainbow.json";
    static constexpr const char* kSceneFile = "assets/scripts/level.json";
    static constexpr const char* kPausePanelFile = "assets/scripts/paused.json";
    // Keys and pad button that also restart after game over, when pressed (not merely held
    // from before the game ended).
    static constexpr sf::Keyboard::Key kConfirmKeys[] = {sf::Keyboard::Enter, sf::Keyboard::Space};
    static constexpr unsigned kConfirmButton = 0; // A

    // --- State (logic thread)
    // Objects the regular spawning may drop, in table order; from "objects".
    std::vector<SpawnEntry> spawnTable;
    // Seconds until the next spawn; spawning happens once it is below 0. Reset by the
    // spawning and by a rainbow pickup (which sets it to 0).
    float spawnTimer = kFirstSpawnDelay;
    // Points collected; additions wrap modulo 2^32.
    std::uint32_t score = 0;
    // Set by the player when its energy drops below zero; enables the restart keys.
    bool gameOver = false;
    // Direct child "objects", parent of every spawned object; not owned. Looked up every tick
    // until found; null again once that node is destroyed, so that spawning never reaches a
    // deleted node.
    WatchedNode objectsNode;
    // Seconds of the rainbow effect left (set to 10 by a pickup); only its sign matters once
    // it has run out.
    float rainbowTimer = 0;
    // Whether the speed effect's gravity (0, 6.0) is in force.
    bool speedActive = false;
    // Seconds of the speed effect left (set to 10 by a pickup).
    float speedTimer = 0;
    // Seeds of the tick's random sources; empty takes them from the world (World::drawSeed:
    // the operating system's random device, recorded or replayed). Tests set a fixed sequence.
    SeedSource seedSource;
    // Real-time state of a key, read for the restart keys: the Application's logic view of the
    // keyboard (World::keyHeld); none is held without an Application. Tests hold keys through
    // it.
    std::function<bool(sf::Keyboard::Key)> keyHeld = [](sf::Keyboard::Key) { return false; };
    // Presses of the pad's confirm button so far (Gamepad::pressCount): the Application's pad;
    // none without an Application. Tests press it through this.
    std::function<std::uint64_t()> confirmPresses = [] { return std::uint64_t{0}; };
    // Where the score of a finished game is recorded, and the best score shown from; not
    // owned, may be null. The game application's, when the level runs in one.
    zeph::game::BestScore* bestScore = nullptr;
    // Whether this game's score has gone to `bestScore` (once, when the game is over).
    bool scoreRecorded = false;
    // Whether that score was a new best.
    bool newBest = false;
    // Ticks this level has run (1 during its first update); the ghost follows it. Not part of
    // the state hash: it only counts.
    std::uint64_t ticks = 0;
    // Set by the player when a key press ended the game in this tick: that press does not
    // count as one that restarts it. Cleared by the restart check.
    bool endedByKeyPress = false;
    // The pickups of this tick's physics step, in the order they happened; emptied once the
    // World's tick (and with it the ui, where the feedback is) has run.
    std::vector<Pickup> pickups;

private:
    void findObjectsNode();
    void restartIfAsked();
    // Whether Enter or Space went down, or the pad's A button was pressed, since the last tick.
    bool confirmPressed();
    void restart();
    void updateSpeedEffect();
    void spawnFromTable(UniformRandom& xRandom, UniformRandom& angleRandom);
    void spawnObject(const std::string& file, UniformRandom& xRandom, UniformRandom& angleRandom);
    void readSpawnTable(const Json::Value& objects);
    void showScore();
    // Shows the best score in the ui's "best" text and in the "over" display's "best" text, and
    // the key that watches the game in the "over" display's "watch" text when it is offered.
    void showBestScore(bool newBest);
    bool bestShown = false;
    // The other run raced, drawn by the render thread under childrenMutex.
    std::unique_ptr<Ghost> racedGhost;
    // The confirm keys as the last tick saw them: whether one was held, and the pad's press
    // count.
    bool confirmKeyWasHeld = false;
    std::uint64_t confirmPressesSeen = 0;
    // Presses of Enter or Space counted as their events arrive, so that a key pressed and
    // released within one tick still counts; a repeat of a key held on the last tick does not.
    // With an application only (its key listeners).
    void countConfirmKey(sf::Keyboard::Key key);
    std::uint64_t confirmKeyPresses = 0;
    std::uint64_t confirmKeyPressesSeen = 0;
    FunctionKeyListener confirmKeyListener{
        [this](const sf::Event::KeyEvent& key) { countConfirmKey(key.code); }};
    ListenerRegistration confirmKeyRegistration;

    // Object files that failed to spawn and are costly to read (see FailedFiles::kCostlyBytes):
    // not read again (nor reported again) until they change.
    zeph::FailedFiles failedSpawnFiles;
};

// Builds a Level from the scene file at `path` for `application`: the World's settings, the
// spawn table and the "children". Null when the file cannot be read or parsed.
Level* loadLevel(Application* application, const std::string& path);

} // namespace zeph::game
