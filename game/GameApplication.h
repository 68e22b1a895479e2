#pragma once

#include "engine/core/Application.h"
#include "engine/core/input/InputListeners.h"
#include "game/BestScore.h"
#include "game/DailyRun.h"
#include "game/Ghost.h"
#include "game/Settings.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeph {
class ReplayPlayer;
class TextNode;
class ReplayRecorder;
} // namespace zeph

namespace zeph::game {

class Level;

// The game's application: the engine's, with the player's settings and best score, which the
// level and the player read, M muting and unmuting the sound, and the sound pausing with the
// game. It keeps the last and the best game as replays beside the best score, written as soon
// as the game is over; R on the game over panel watches the last one, Escape leaves it for a
// new game.
//
// Games are of a kind: the normal game, or a day's daily run, whose random sources all draw
// from that day's seeds (DailySeeds), so that everyone plays the same sky. Each kind keeps its
// own best score, best replay and score table; the best run so far of the kind played is
// raced as a ghost, unless a replay file was chosen to race (raceGhost) or the settings say no.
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
    // Names the folder of the kept replays, the kinds' best runs and the score tables ("" keeps
    // none) without recording yet: before playKind, which reads the kind's best run there.
    void useDataFolder(const std::string& folder);
    // Ends the recording of the game under way and keeps it (at its game over, or at the end of
    // the program for a game still running).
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

    // --- Kinds of game, ghosts and score tables (logic thread)
    // Plays the daily run of `date` from the next game on (nothing: the normal game). Loads
    // the kind's best score and its ghost.
    void playKind(std::optional<UtcDate> date);
    // The daily run's date, when one is played.
    const std::optional<UtcDate>& dailyDate() const { return daily; }
    // "normal" or "daily-YYYY-MM-DD".
    std::string kind() const;
    // The day the game-over panel's key starts the daily run of (the day the program started,
    // or the one the command line chose).
    UtcDate today = UtcDate::of(std::time(nullptr));
    // Loads a new game of the kind played, with its daily mark and ghost; null when the level
    // cannot be loaded. The caller makes it the scene.
    Level* loadNextGame();
    // Races `track` in every game from now on instead of each kind's best run (--ghost FILE).
    void raceGhost(std::shared_ptr<const GhostTrack> track);
    // The track raced in the next game, null when none is.
    std::shared_ptr<const GhostTrack> ghostTrack() const;
    // The best score of the kind played; a Level records its score here.
    BestScore& kindBestScore();
    // The folder of the score tables; "" keeps none. Set by keepReplays.
    const std::string& scoresFolder() const { return tablesFolder; }

    // Read by main before run(); the player's keys are read by each new Player.
    zeph::game::Settings settings;
    // Read by main before run(); a Level records its score here when its game ends.
    zeph::game::BestScore bestScore{""};

    // The key on the game over panel that watches the last game.
    static constexpr sf::Keyboard::Key kWatchKey = sf::Keyboard::R;
    // The key on the game over panel that starts today's daily run (or, in a daily run, goes
    // back to the normal game).
    static constexpr sf::Keyboard::Key kDailyKey = sf::Keyboard::T;

    // --- The replay mark
    // Loads the mark laid over a replay shown in the window from a node file: what it is, how
    // far it has run (its child text "progress") and how to leave it. False (and no mark) when
    // it cannot be loaded. Before run().
    bool loadReplayMark(const std::string& file);
    // The mark's line for a replay at `playedTicks` of `totalTicks`:
    // "Replay   0:42 / 1:30   Esc to leave".
    static std::string replayMarkText(std::uint64_t playedTicks, std::uint64_t totalTicks);
    // Whether the mark is drawn over the frames now; written by the logic thread.
    bool replayMarkShown() const { return markShown; }
    // The mark as loaded (null when there is none); its texts are set by the logic thread.
    Node* replayMarkNode() const { return replayMark.get(); }
    static constexpr const char* kReplayMarkFile = "assets/scripts/replay_mark.json";

protected:
    void onPauseChanged(bool nowPaused) override;
    void onTick() override;
    void onReplayEnded() override;
    void onReplayLeft() override;
    void drawOverlay(sf::RenderTarget& target, sf::Vector2f topLeft) override;

private:
    void startGameRecording(Node* scene);
    // Ends the recording of `level`'s game once it is over, and keeps it.
    void keepGameAtItsEnd(Level& level);
    void keepFinishedGame();
    void startWatching();
    std::uint64_t nextDailySeed();
    void switchKind();
    // Where a kind keeps its best score and best replay: the folder itself for the normal
    // game, daily/YYYY-MM-DD below it for a daily run.
    std::string kindFolder() const;
    std::string kindFolder(const std::string& gameKind) const;
    void loadGhostOfKind();
    void followRecordedGame(Level& level);
    void enterInTable();
    void updateReplayMark();
    // Moves the pause panel up or down, clear of the creature, when it would hide it.
    void placePausePanel();
    // The rectangle of the pause panel's sized parts, in view pixels, where its file puts it.
    sf::FloatRect pausePanelBounds() const;
    // Room kept between a moved pause panel and the picture's top or bottom edge, in pixels.
    static constexpr float kPanelClearance = 24.f;

    // Toggles the mixer's mute on M.
    FunctionKeyListener muteKey;
    // Watches the last game on R once a game is over.
    FunctionKeyListener watchKey;
    // Starts the daily run (or the normal game) on T once a game is over.
    FunctionKeyListener dailyKey;
    std::string folder;
    // The game being recorded, and the scene it follows.
    std::unique_ptr<ReplayRecorder> gameRecorder;
    Node* recordedScene = nullptr;
    // The scene whose game was kept at its game over; it is not recorded again. Only compared.
    const Node* keptScene = nullptr;
    // The last game kept, as watchLastGame plays it.
    std::vector<std::uint8_t> lastGame;
    bool recordedGameIsBest = false;
    // A recording finishing at the end of this tick, kept at the next.
    std::unique_ptr<ReplayRecorder> finishing;
    bool finishingIsBest = false;
    bool watchAsked = false;
    // The replay watched in the window, and the scene it plays in until it starts.
    std::unique_ptr<ReplayPlayer> watched;
    Node* watchScene = nullptr;
    KeyBindings keysBeforeWatching;

    // The daily run played, and its seeds: the sequence starts again for every new game,
    // recognised as the root it draws for.
    std::optional<UtcDate> daily;
    DailySeeds dailySeeds{UtcDate{}};
    const Node* dailySeedsScene = nullptr;
    // The live seeds in use before the daily run took their place, given back after it.
    SeedSource seedsBeforeDaily;
    // The daily run's own best score (the normal game's is bestScore).
    BestScore dailyBest{""};
    // The ghost of the kind's best run, and the one chosen to race instead.
    std::shared_ptr<const GhostTrack> bestTrack;
    std::shared_ptr<const GhostTrack> chosenTrack;
    std::string tablesFolder;
    // The game being recorded: its kind, its creature's track, its end.
    std::string recordedKind;
    GhostTrack recordedTrack;
    bool recordedGameOver = false;
    std::uint32_t recordedScore = 0;
    std::uint64_t recordedTicks = 0;
    // The same of the recording finishing.
    std::string finishingKind;
    GhostTrack finishingTrack;
    bool finishingGameOver = false;
    std::uint32_t finishingScore = 0;
    std::uint64_t finishingTicks = 0;

    // The replay mark: owned, its world is the transition; drawn by the render thread only,
    // never updated. Its text changes on the logic thread, at most once a second.
    std::unique_ptr<Node> replayMark;
    // Its line "progress" (a text of the loaded file), or null; owned by replayMark.
    TextNode* markProgress = nullptr;
    std::atomic<bool> markShown{false};
    std::string markText;
};

} // namespace zeph::game
