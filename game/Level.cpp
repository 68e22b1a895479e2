/*
 * Runs a game tick by tick: it checks for a restart, updates the World, then records a finished
 * score, counts down the timers and drops new objects. The player and the pickups change the
 * score, the timers and `gameOver` from inside the World's update, so the steps after it act on
 * those changes in the same tick. The best score, the ghost and the ui texts are optional, and the
 * level plays on without them. Restarting builds a new Level instead of resetting this one.
 */
#include "game/Level.h"

#include "engine/core/Application.h"
#include "engine/core/LoadScene.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/Units.h"
#include "game/BestScore.h"
#include "game/GameApplication.h"
#include "game/Ghost.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <json/value.h>

namespace zeph::game {

Level::Level(Application* application) : World(application) {
    // Without an application the header's defaults stay, which report no key held and no press, so
    // a level can run alone.
    if (application != nullptr) {
        keyHeld = [this](sf::Keyboard::Key key) { return World::keyHeld(key); };
        confirmPresses = [application] { return application->gamepad.pressCount(kConfirmButton); };
        confirmKeyRegistration = ListenerRegistration(*application, confirmKeyListener);
    }
    if (auto* game = dynamic_cast<GameApplication*>(application)) {
        bestScore = &game->kindBestScore();
    }
}

// Defined here because destroying racedGhost needs the complete Ghost type.
Level::~Level() = default;

bool Level::load(Json::Value& json) {
    if (!World::load(json)) {
        return false;
    }
    if (const Json::Value* objects = jsonread::member(json, "objects")) {
        readSpawnTable(*objects);
    }
    return true;
}

void Level::readSpawnTable(const Json::Value& objects) {
    if (!objects.isArray()) {
        diagnostics() << "Key 'objects' should be an array of [probability, file] pairs, "
                         "nothing will be spawned from it"
                      << std::endl;
        return;
    }
    for (Json::ArrayIndex i = 0; i < objects.size(); ++i) {
        const Json::Value& element = objects[i];
        if (!element.isArray()) {
            diagnostics() << "Entry " << i
                          << " of 'objects' should be an array [probability, file], skipping it"
                          << std::endl;
            continue;
        }
        // Missing elements keep the entry's defaults (probability 0, file "").
        SpawnEntry entry;
        // An empty entry [] is kept as probability 0 with file "", which never spawns because the
        // roll must be below the probability. A wrong type drops the whole entry, not just the bad
        // element.
        if (element.size() > 0) {
            if (!element[0].isNumeric()) {
                diagnostics() << "Entry " << i
                              << " of 'objects' should start with a number, skipping it"
                              << std::endl;
                continue;
            }
            entry.probability = element[0].asFloat();
        }
        if (element.size() > 1) {
            if (!element[1].isString()) {
                diagnostics() << "Entry " << i
                              << " of 'objects' should name its file with a string, skipping it"
                              << std::endl;
                continue;
            }
            entry.file = element[1].asString();
        }
        spawnTable.push_back(std::move(entry));
    }
}

void Level::updateSelf(sf::Time dt) {
    // Counted before anything else, so the first update is tick 1, the number at which the ghost's
    // first frame is stored.
    ++ticks;
    restartIfAsked();
    // Both sources are built on each tick, before the World's update and even when nothing will
    // spawn. Seeds can be recorded and replayed, so keep this order and do not make it
    // conditional.
    const SeedSource drawn = seeds(seedSource);
    UniformRandom xRandom(0.0, size.x, drawn);
    UniformRandom angleRandom(0.0, 360.0, drawn);
    if (objectsNode == nullptr) {
        findObjectsNode();
    }
    World::updateSelf(dt);
    if (racedGhost != nullptr) {
        racedGhost->follow(ticks);
    }
    pickups.clear();
    // Happens on the first tick only, unless recordScore has already shown the score.
    if (!bestShown) {
        showBestScore(false);
    }
    if (gameOver && !scoreRecorded) {
        recordScore();
    }

    const float seconds = dt.asSeconds();
    spawnTimer -= seconds;
    rainbowTimer -= seconds;
    speedTimer -= seconds;
    updateSpeedEffect();

    // Exactly 0 still waits. A rainbow pickup sets the timer to 0 during the World's update, and
    // the subtraction above then takes it below 0, so the first rainbow object drops in that same
    // tick.
    if (!(spawnTimer < 0)) {
        return;
    }
    if (rainbowTimer > 0) {
        // The timer is set, not added to, so overshoot is lost: with ticks of 0.03 s, 0.1 runs
        // through 0.07, 0.04 and 0.01 to -0.02, and an object drops every fourth tick. The return
        // keeps the regular table idle during the effect.
        spawnTimer = kRainbowSpawnInterval;
        spawnObject(kRainbowObjectFile, xRandom, angleRandom);
        return;
    }
    spawnTimer = speedActive ? kSpeedSpawnInterval : kSpawnInterval;
    spawnFromTable(xRandom, angleRandom);
}

void Level::restartIfAsked() {
    // The confirm keys are watched on every tick, so that one held since before the game ended
    // (Space dashes too) does not restart it: only a press made in game over does.
    const bool confirmed = confirmPressed() && !endedByKeyPress;
    // Cleared on each check, so it swallows one tick's press at most. confirmPressed stands first
    // in the condition above because it must run on every tick to keep its memory of keys and
    // counts current.
    endedByKeyPress = false;
    if (!gameOver || application == nullptr) {
        return;
    }
    // The chord looks at held keys, not at new presses, so Up and Down already held when the game
    // ends restart it on the next tick.
    const bool chord = keyHeld(sf::Keyboard::Down) && keyHeld(sf::Keyboard::Up);
    if (confirmed || chord) {
        restart();
    }
}

bool Level::confirmPressed() {
    bool held = false;
    for (sf::Keyboard::Key key : kConfirmKeys) {
        // The confirm keys count as one: while Enter stays held, pressing Space as well is no new
        // press.
        held = held || keyHeld(key);
    }
    const std::uint64_t presses = confirmPresses();
    // Three signs are joined because polling misses short taps. If Enter goes down and up between
    // two ticks, `held` is false both times, but the listener has raised its count from 4 to 5. A
    // press seen in several ways in one tick still gives a single true, as all the memories are
    // updated together below.
    const bool pressed = (held && !confirmKeyWasHeld) || presses > confirmPressesSeen ||
                         confirmKeyPresses > confirmKeyPressesSeen;
    confirmKeyWasHeld = held;
    confirmPressesSeen = presses;
    confirmKeyPressesSeen = confirmKeyPresses;
    return pressed;
}

void Level::countConfirmKey(sf::Keyboard::Key key) {
    const bool confirms =
        std::find(std::begin(kConfirmKeys), std::end(kConfirmKeys), key) != std::end(kConfirmKeys);
    if (confirms && !confirmKeyWasHeld) {
        ++confirmKeyPresses;
    }
}

void Level::restart() {
    // The game application starts another game of the kind played (a daily run stays one).
    auto* game = dynamic_cast<GameApplication*>(application);
    // A null result leaves this finished level as the scene, and a later press tries again.
    if (Level* next = game != nullptr ? game->loadNextGame() : loadLevel(application, kSceneFile)) {
        // updateSelf carries on with this level after the call, so it must stay alive until its
        // tick is over.
        application->setScene(next);
    }
}

void Level::drawAfterChildren(sf::RenderTarget& target, sf::RenderStates states, float frameTime) {
    if (racedGhost != nullptr) {
        racedGhost->draw(target, states, frameTime);
    }
    World::drawAfterChildren(target, states, frameTime);
}

void Level::setGhost(std::unique_ptr<Ghost> ghost) {
    // Replacing the pointer destroys the previous ghost, which the render thread may be drawing;
    // the lock keeps the two apart.
    std::lock_guard<std::recursive_mutex> lock(childrenMutex);
    racedGhost = std::move(ghost);
    if (racedGhost != nullptr) {
        // Puts a ghost set in mid-game at the current tick at once; before the first tick it stays
        // hidden.
        racedGhost->follow(ticks);
    }
}

void Level::showDailyMark(const std::string& text) {
    if (ui == nullptr) {
        return;
    }
    if (auto* mark = dynamic_cast<TextNode*>(ui->findChild("daily"))) {
        mark->setText(text);
    }
}

void Level::showRank(const std::string& text) {
    Node* over = ui != nullptr ? ui->findChild("over") : nullptr;
    if (over == nullptr) {
        return;
    }
    if (auto* rank = dynamic_cast<TextNode*>(over->findChild("rank"))) {
        rank->setText(text);
    }
}

void Level::findObjectsNode() {
    objectsNode = findChild("objects");
}

void Level::updateSpeedEffect() {
    // Gravity is touched only when the effect starts or ends. A second pickup during the effect
    // just extends the timer, and a timer of exactly 0 changes nothing.
    if (speedTimer > 0 && !speedActive) {
        speedActive = true;
        physics->SetGravity(b2Vec2(0, kSpeedGravity));
    } else if (speedActive && speedTimer < 0) {
        speedActive = false;
        physics->SetGravity(b2Vec2(0, kNormalGravity));
    }
}

void Level::spawnFromTable(UniformRandom& xRandom, UniformRandom& angleRandom) {
    UniformRandom chanceRandom(0.0, 1.0, seeds(seedSource));
    for (const SpawnEntry& entry : spawnTable) {
        // Each entry gets its own roll, so one pass can drop several objects or none. A roll of
        // 0.25 drops an entry with probability 0.5, and a roll of 0.75 does not.
        const double chance = chanceRandom.next();
        if (static_cast<double>(entry.probability) > chance) {
            spawnObject(entry.file, xRandom, angleRandom);
        }
    }
}

void Level::spawnObject(const std::string& file, UniformRandom& xRandom,
                        UniformRandom& angleRandom) {
    if (objectsNode == nullptr) {
        return;
    }
    // A file that fails is tried, and reported, on every pass; only one that is costly to read
    // (too large or too dense to parse) is skipped until it changes.
    if (failedSpawnFiles.unchangedSinceFailure(file)) {
        return;
    }
    Node* node = loadNodeFile(objectsNode, file);
    if (node == nullptr) {
        failedSpawnFiles.recordFailure(file);
        return;
    }
    failedSpawnFiles.forget(file);
    node->setPosition(xRandom.nextFloat(), kSpawnHeight);
    const float angle = angleRandom.nextFloat();
    if (node->body != nullptr) {
        // SetTransform takes position and angle together, so the body's own position is passed
        // back to change the angle alone. Box2D wants radians, while setRotation below takes the
        // degrees as drawn.
        node->body->SetTransform(node->body->GetPosition(), degreesToRadians(angle));
    } else {
        node->setRotation(angle);
    }
}

// Negative points subtract by wrapping: a score of 5 with -10 added becomes 4294967291.
void Level::addScore(std::int32_t points) {
    // Unsigned arithmetic wraps modulo 2^32, which is what the score does.
    score += static_cast<std::uint32_t>(points);
    showScore();
}

void Level::showScore() {
    if (ui == nullptr) {
        return;
    }
    // Any other kind of node named "score" has no text to set.
    if (auto* text = dynamic_cast<TextNode*>(ui->findChild("score"))) {
        text->setText("Score: " + std::to_string(score));
    }
}

void Level::recordScore() {
    if (scoreRecorded) {
        return;
    }
    scoreRecorded = true;
    // A replayed game's score was recorded when it was played.
    const bool replayed = application != nullptr && application->replay() != nullptr;
    // record comes last in the condition, so a replayed game never reaches it and cannot count as
    // a new best.
    newBest = bestScore != nullptr && !replayed && bestScore->record(score);
    showBestScore(newBest);
}

void Level::showBestScore(bool newBest) {
    // Set even when there is nothing to show it in, so that updateSelf does not try again on each
    // tick.
    bestShown = true;
    if (ui == nullptr || bestScore == nullptr) {
        return;
    }
    const std::string best = std::to_string(bestScore->best());
    if (auto* text = dynamic_cast<TextNode*>(ui->findChild("best"))) {
        text->setText("Best: " + best);
    }
    Node* over = ui->findChild("over");
    if (over == nullptr) {
        return;
    }
    if (auto* text = dynamic_cast<TextNode*>(over->findChild("best"))) {
        text->setText(newBest ? "New best score: " + best : "Best score: " + best);
    }
    // A line of its own, so that the panel's lines keep their places whether it shows or not.
    const auto* game = dynamic_cast<const GameApplication*>(application);
    if (game != nullptr && game->offersWatching()) {
        if (auto* text = dynamic_cast<TextNode*>(over->findChild("watch"))) {
            text->setText("Press R to watch this game");
        }
    }
}

Level* loadLevel(Application* application, const std::string& path) {
    // The caller takes ownership of the returned level; null has to be checked before it is used.
    return zeph::loadScene<Level>(application, path).release();
}

} // namespace zeph::game
