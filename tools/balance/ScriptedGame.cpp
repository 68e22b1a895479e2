/*
 * Plays a level headless from a seeded key script, and replays a recorded game the same way. The
 * constructor points the application's live seeds and key states at its own generator and key
 * table before it loads the level, so seeds asked for during loading come from the same number.
 * Each tick rewrites the key table, queues presses, runs the application and only then advances
 * the counter.
 */
#include "tools/balance/ScriptedGame.h"

#include "engine/core/replay/ReplayPlayer.h"
#include "game/GameReplays.h"

#include <algorithm>

namespace zeph::game {

namespace {

sf::Event keyPress(sf::Keyboard::Key key) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = {key, false, false, false, false};
    return event;
}

// Deletes the application's scene (not its transition, which it owns).
void dropScene(Application& application) {
    // The root is emptied before the delete, so it never points at a freed scene.
    Node* scene = application.root.exchange(nullptr);
    if (scene != &application.transition) {
        delete scene;
    }
}

} // namespace

ScriptedGame::ScriptedGame(std::uint64_t seed, const std::string& sceneFile)
    : seeds(seed), script(static_cast<std::mt19937::result_type>(seed)),
      held(sf::Keyboard::KeyCount, false) {
    application.input.liveSeeds = [this] { return seeds(); };
    application.input.liveKeys = [this](sf::Keyboard::Key key) { return bool(held[key]); };
    application.root = loadLevel(&application, sceneFile);
}

ScriptedGame::~ScriptedGame() {
    dropScene(application);
}

void ScriptedGame::playTick() {
    holdScriptedKeys();
    if (std::find(pauseTicks.begin(), pauseTicks.end(), ticks) != pauseTicks.end()) {
        application.queueEvent(keyPress(sf::Keyboard::P));
    }
    application.runTick();
    ++ticks;
}

void ScriptedGame::holdScriptedKeys() {
    static const sf::Keyboard::Key steering[] = {sf::Keyboard::W, sf::Keyboard::A, sf::Keyboard::S,
                                                 sf::Keyboard::D};
    static const sf::Keyboard::Key arrows[] = {sf::Keyboard::Up, sf::Keyboard::Down,
                                               sf::Keyboard::Left, sf::Keyboard::Right};
    std::fill(held.begin(), held.end(), false);
    const auto* level = dynamic_cast<const Level*>(application.root.load());
    if (level != nullptr && level->gameOver) {
        held[sf::Keyboard::Up] = held[sf::Keyboard::Down] = true;
        return;
    }
    // The draw comes first, so four numbers are used whatever the phase is. The parity swaps the
    // usable keys every 20 ticks: W, A and S have even codes and can be held in ticks 0 to 19, D
    // (3) in 20 to 39.
    for (sf::Keyboard::Key key : steering) {
        held[key] = (script() % 3) == 0 && ((ticks / 20 + key) % 2 == 0);
    }
    if (script() % 25 == 0) {
        held[arrows[script() % 4]] = true;
        application.queueEvent(keyPress(sf::Keyboard::Space));
        ++dashes;
    }
}

void replayGame(ReplayPlayer& replay, const std::function<void(GameApplication&)>& afterTick) {
    GameApplication application(nullptr, Application::Display::Headless);
    decodeKeyBindings(replay.header().gameData, application.settings.keys);
    application.root = loadLevel(&application, replay.header().levelFile);
    application.startReplay(&replay);
    // Tested before the first tick, so a replay that has already failed runs none.
    while (!replay.finished() && !replay.failed()) {
        application.runTick();
        afterTick(application);
    }
    application.stopReplay();
    dropScene(application);
}

} // namespace zeph::game
