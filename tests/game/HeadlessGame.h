#pragma once

// A game of the shipped level played headless with scripted keys, recorded: what the daily
// run's, the ghost's and the score table's tests play.
#include "engine/core/replay/ReplayRecorder.h"
#include "game/GameApplication.h"
#include "game/GameReplays.h"
#include "game/Ghost.h"
#include "game/Level.h"

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace zeph::game {

// What one scripted game gave.
struct HeadlessGame {
    std::vector<std::uint8_t> recording;
    // The state hash after every tick, and the level's own tick count then.
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint64_t> levelTicks;
    // The creature's place after every tick of the first level.
    GhostTrack track;
    std::uint32_t score = 0;
    int restarts = 0;
};

// The script of a player who never steers.
constexpr std::uint32_t kNoSteering = 0;

// Plays `ticks` ticks of the shipped level headless. Keys come from `script` (a fixed
// sequence, so two calls play alike); Up and Down are held once a game is over. `prepare`
// sets the application up before the first level loads (a daily run, live seeds).
inline HeadlessGame playHeadless(int ticks, std::uint32_t script,
                                 const std::function<void(GameApplication&)>& prepare) {
    HeadlessGame game;
    GameApplication application(nullptr, Application::Display::Headless);
    std::vector<bool> held(sf::Keyboard::KeyCount, false);
    application.input.liveKeys = [&held](sf::Keyboard::Key key) { return bool(held[key]); };
    prepare(application);
    application.root = application.loadNextGame();
    ReplayHeader header = gameReplayHeader(application, Level::kSceneFile);
    header.hashInterval = 1;
    ReplayRecorder recorder(header);
    application.addRecorder(&recorder);
    std::mt19937 keys(script);
    const sf::Keyboard::Key steering[] = {sf::Keyboard::W, sf::Keyboard::A,  sf::Keyboard::S,
                                          sf::Keyboard::D, sf::Keyboard::Up, sf::Keyboard::Left};
    const Node* firstLevel = application.root;
    const Node* lastLevel = firstLevel;
    for (int tick = 0; tick < ticks; ++tick) {
        const auto* level = dynamic_cast<const Level*>(application.root.load());
        std::fill(held.begin(), held.end(), false);
        if (level != nullptr && level->gameOver) {
            held[sf::Keyboard::Up] = held[sf::Keyboard::Down] = true;
        } else if (script != kNoSteering) {
            for (sf::Keyboard::Key key : steering) {
                held[key] = keys() % 4 == 0 && (tick / 30 + key) % 3 == 0;
            }
        }
        application.runTick();
        game.hashes.push_back(application.stateHash());
        level = dynamic_cast<const Level*>(application.root.load());
        game.levelTicks.push_back(level != nullptr ? level->ticks : 0);
        if (level == firstLevel) {
            recordCreature(game.track, *level);
        }
        if (level != nullptr && level != lastLevel) {
            ++game.restarts;
            lastLevel = level;
        }
        if (level != nullptr) {
            game.score = level->score;
        }
    }
    application.finishRecorder(recorder);
    application.removeRecorder(&recorder);
    game.recording = recorder.bytes();
    Node* scene = application.root.exchange(nullptr);
    if (scene != &application.transition) {
        delete scene;
    }
    return game;
}

} // namespace zeph::game
