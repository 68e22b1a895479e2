#pragma once

#include "engine/core/Application.h"
#include "engine/core/input/InputListeners.h"
#include "game/BestScore.h"
#include "game/Settings.h"

#include <memory>
#include <string>

namespace zeph {
class ReplayPlayer;
class ReplayRecorder;
} // namespace zeph

namespace zeph::game {

// The game's application: the engine's, with the player's settings and best score, which the
// level and the player read, M muting and unmuting the sound, and the sound pausing with the
// game. It keeps the last and the best game as replays beside the best score; R on the game
// over panel watches the last one, Escape leaves it for a new game.
class GameApplication : public Application {
public:
    // The game's view and window: 1024 x 576 pixels.
    static const sf::Vector2u kViewSize;

    explicit GameApplication(TickClock* tickClock = nullptr, Display display = Display::Window);
    ~GameApplication() override;

    // Hands the settings to the application: pause keys, pausing on focus loss, full screen,
    // the mixer's volumes and mute. Logic thread, before run() or between ticks.
    void applySettings();

    // The hash of the game's state (gameStateHash).
    std::uint64_t stateHash() const override;

    // --- Replays of the games played (logic thread)
    // Keeps the last and the best game as replays in `folder` ("" keeps none) and starts
    // recording the game at the root. Before run().
    void keepReplays(const std::string& folder);
    // Ends the recording of the game under way and keeps it (at the end of the program).
    void finishGameRecording();
    // Watches the last game, once the tick under way has ended; false when there is none.
    bool watchLastGame();
    // Whether R on the game over panel watches the game (replays are kept, none is playing and
    // the session is not recorded as a whole).
    bool offersWatching() const {
        return !folder.empty() && !recordingSession && replay() == nullptr;
    }
    // Where the automatic replays go; "" when none are kept.
    const std::string& replayFolder() const { return folder; }
    // Ends the program when a replay has played to its end (the command line's replays);
    // otherwise the last picture stays until Escape.
    bool exitAtReplayEnd = false;
    // Set while the whole session is recorded (--record): watching a game is then not offered,
    // since the session's recording could not hold it.
    bool recordingSession = false;
    // While a replay plays and this is set, the state hash of every tick is folded into
    // tickHashChain, so that two replays of one recording can be compared tick by tick.
    bool chainTickHashes = false;
    std::uint64_t tickHashChain = 0;

    // Read by main before run(); the player's keys are read by each new Player.
    zeph::game::Settings settings;
    // Read by main before run(); a Level records its score here when its game ends.
    zeph::game::BestScore bestScore{""};

    // The key on the game over panel that watches the last game.
    static constexpr sf::Keyboard::Key kWatchKey = sf::Keyboard::R;

protected:
    void onPauseChanged(bool nowPaused) override;
    void onTick() override;
    void onReplayEnded() override;
    void onReplayLeft() override;

private:
    void startGameRecording(Node* scene);
    void keepFinishedGame();
    void startWatching();

    // Toggles the mixer's mute on M.
    FunctionKeyListener muteKey;
    // Watches the last game on R once a game is over.
    FunctionKeyListener watchKey;
    std::string folder;
    // The game being recorded, and the scene it follows.
    std::unique_ptr<ReplayRecorder> gameRecorder;
    Node* recordedScene = nullptr;
    bool recordedGameIsBest = false;
    // A recording finishing at the end of this tick, kept at the next.
    std::unique_ptr<ReplayRecorder> finishing;
    bool finishingIsBest = false;
    bool watchAsked = false;
    // The replay watched in the window, and the scene it plays in until it starts.
    std::unique_ptr<ReplayPlayer> watched;
    Node* watchScene = nullptr;
    KeyBindings keysBeforeWatching;
};

} // namespace zeph::game
