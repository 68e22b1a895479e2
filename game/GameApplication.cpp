/*
 * Plays games one after another and, with a data folder set, records them to be kept, ranked,
 * watched again or raced as ghosts. onTick compares the root scene with those it remembers: a new
 * Level starts a recording, its game over hands the recorder on, and once that has finished
 * keepFinishedGame writes the files and the table. Watching loads the recorded level with the
 * recorded keys, starts the replay when that level is the root, and restores the keys on leaving.
 * playKind switches between normal and daily games, which decides seeds, best score, folder and
 * ghost.
 */
#include "game/GameApplication.h"

#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/Units.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "game/ScoreTable.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <filesystem>
#include <mutex>
#include <ostream>

namespace zeph::game {

const sf::Vector2u GameApplication::kViewSize(1024, 576);

GameApplication::GameApplication(TickClock* tickClock, Display display)
    : Application(kViewSize, tickClock, display), muteKey([this](const sf::Event::KeyEvent& event) {
          // A replayed M is the recorded player's, not this one's.
          if (event.code == sf::Keyboard::M && replay() == nullptr) {
              mixer.setMuted(!mixer.muted());
              // Copied back so that applySettings, which sets the mixer from the settings, keeps
              // the choice.
              settings.muted = mixer.muted();
          }
      }),
      watchKey([this](const sf::Event::KeyEvent& event) {
          if (event.code == kWatchKey && replay() == nullptr) {
              const auto* level = dynamic_cast<const Level*>(root.load());
              if (level != nullptr && level->gameOver) {
                  watchLastGame();
              }
          }
      }),
      dailyKey([this](const sf::Event::KeyEvent& event) {
          // watched is checked too: between startWatching and the start of the replay, replay() is
          // still null while the recorded level is on its way to the root.
          if (event.code == kDailyKey && replay() == nullptr && watched == nullptr) {
              const auto* level = dynamic_cast<const Level*>(root.load());
              if (level != nullptr && level->gameOver) {
                  switchKind();
              }
          }
      }) {
    keyListeners.push_back(&muteKey);
    keyListeners.push_back(&watchKey);
    keyListeners.push_back(&dailyKey);
}

GameApplication::~GameApplication() {
    // The base class was handed plain pointers to the replay, the recorder and the key listeners.
    // They belong to members here, which are destroyed before the base's destructor runs, so they
    // are taken out first.
    stopReplay();
    if (gameRecorder != nullptr) {
        removeRecorder(gameRecorder.get());
    }
    keyListeners.remove(&muteKey);
    keyListeners.remove(&watchKey);
    keyListeners.remove(&dailyKey);
}

void GameApplication::applySettings() {
    pauseKeys = settings.keys.pause;
    pauseOnFocusLoss = settings.pauseOnFocusLoss;
    setFullscreen(settings.fullscreen);
    mixer.setMasterVolume(settings.volume);
    const auto group = [this](const char* name, SoundGroup soundGroup) {
        const auto found = settings.groupVolumes.find(name);
        if (found != settings.groupVolumes.end()) {
            mixer.setGroupVolume(soundGroup, found->second);
        }
    };
    group("effects", SoundGroup::Effects);
    group("music", SoundGroup::Music);
    mixer.setMuted(settings.muted);
}

void GameApplication::onPauseChanged(bool nowPaused) {
    Application::onPauseChanged(nowPaused);
    if (nowPaused) {
        placePausePanel();
        mixer.pauseAll();
    } else {
        mixer.resumeAll();
    }
}

void GameApplication::placePausePanel() {
    auto* level = dynamic_cast<Level*>(root.load());
    const Node* player = level != nullptr ? level->findChild("player") : nullptr;
    if (pauseScreen.panel == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(pauseScreen.panel->transformMutex);
    // Back to zero before measuring: pausePanelBounds leaves out the panel's own transform, so its
    // result matches the picture only with the panel unmoved. This also undoes the shift of an
    // earlier pause.
    pauseScreen.panel->setPosition(0.f, 0.f);
    if (player == nullptr || !player->render) {
        return;
    }
    // The creature's body, where it has one: the render thread moves a node with a body.
    const sf::Vector2f corner =
        player->body != nullptr
            ? metresToPixels(player->body->GetPosition(), level->pixelToMeter) - player->getOrigin()
            : player->getPosition() - player->getOrigin();
    const sf::FloatRect creature(corner, player->size);
    const sf::FloatRect panel = pausePanelBounds();
    if (!panel.intersects(creature)) {
        return;
    }
    // Up when the creature is in the lower part of the picture, else down, clear of it.
    const float height = static_cast<float>(viewSize().y);
    // up puts the panel's top kPanelClearance below the picture's upper edge, down puts its bottom
    // as far above the lower edge. In a view 576 pixels high, a creature whose middle is below 288
    // sends the panel up.
    const float up = kPanelClearance - panel.top;
    const float down = height - kPanelClearance - (panel.top + panel.height);
    const float creatureMiddle = creature.top + creature.height / 2.f;
    pauseScreen.panel->setPosition(0.f, creatureMiddle > height / 2.f ? up : down);
}

sf::FloatRect GameApplication::pausePanelBounds() const {
    sf::FloatRect bounds;
    const auto add = [&bounds](const sf::FloatRect& rect) {
        // The first rectangle replaces the empty bounds; joining it with them would pull in the
        // point (0, 0).
        if (bounds.width <= 0) {
            bounds = rect;
            return;
        }
        const float right = std::max(bounds.left + bounds.width, rect.left + rect.width);
        const float bottom = std::max(bounds.top + bounds.height, rect.top + rect.height);
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.width = right - bounds.left;
        bounds.height = bottom - bounds.top;
    };
    // The panel's file is loaded below a node of the application's own: every sized node of
    // the subtree counts, where the transforms above it put it (from the panel's own place).
    std::vector<std::pair<const Node*, sf::Transform>> pending;
    for (const Node* part : pauseScreen.panel->children) {
        pending.emplace_back(part, sf::Transform::Identity);
    }
    while (!pending.empty()) {
        const auto [node, above] = pending.back();
        pending.pop_back();
        const sf::Transform placed = above * node->getTransform();
        // A node without a size adds nothing itself, yet its children are still visited. If no
        // node has one, the result stays empty and intersects nothing.
        if (node->size.x > 0 && node->size.y > 0) {
            add(placed.transformRect({0.f, 0.f, node->size.x, node->size.y}));
        }
        for (const Node* child : node->children) {
            pending.emplace_back(child, placed);
        }
    }
    return bounds;
}

std::uint64_t GameApplication::stateHash() const {
    const Node* scene = root;
    return scene != nullptr ? gameStateHash(*scene) : 0;
}

void GameApplication::useDataFolder(const std::string& dataFolder) {
    folder = dataFolder;
    tablesFolder = folder.empty() ? "" : folder + "/" + ScoreTable::kFolderName;
}

void GameApplication::keepReplays(const std::string& replayFolder) {
    useDataFolder(replayFolder);
    if (!folder.empty()) {
        startGameRecording(root);
    }
}

// Resets what belongs to one game. The kind is noted now, since switchKind may change it before
// the recording is written.
void GameApplication::startGameRecording(Node* scene) {
    recordedScene = scene;
    keptScene = nullptr;
    recordedGameIsBest = false;
    recordedKind = kind();
    recordedTrack.clear();
    recordedGameOver = false;
    recordedScore = 0;
    recordedTicks = 0;
    gameRecorder = std::make_unique<ReplayRecorder>(gameReplayHeader(*this, Level::kSceneFile));
    addRecorder(gameRecorder.get());
}

void GameApplication::finishGameRecording() {
    if (gameRecorder == nullptr) {
        return;
    }
    finishRecorder(*gameRecorder);
    // The recorded values move to a second set, because the recorder may need longer to finish
    // while startGameRecording already refills the first.
    finishing = std::move(gameRecorder);
    finishingIsBest = recordedGameIsBest;
    finishingKind = recordedKind;
    finishingTrack = std::move(recordedTrack);
    recordedTrack.clear();
    finishingGameOver = recordedGameOver;
    finishingScore = recordedScore;
    finishingTicks = recordedTicks;
    recordedScene = nullptr;
    // Otherwise onTick asks again in later ticks.
    if (finishing->finished()) {
        keepFinishedGame();
    }
}

void GameApplication::keepFinishedGame() {
    if (finishing == nullptr) {
        return;
    }
    if (finishing->ticks() > 0) {
        lastGame = finishing->bytes();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            finishing->saveTo(folder + "/" + kLastReplayFile);
            if (finishingIsBest) {
                // The kind of the game that ended, which T may have changed since.
                const std::string bestFolder = kindFolder(finishingKind);
                std::filesystem::create_directories(bestFolder, ignored);
                finishing->saveTo(bestFolder + "/" + kBestReplayFile);
                // The new best is raced from the next game on.
                if (finishingKind == kind() && !finishingTrack.empty()) {
                    bestTrack = std::make_shared<const GhostTrack>(std::move(finishingTrack));
                }
            }
            enterInTable();
        }
    }
    // Comes after enterInTable, which still reads the recording's bytes.
    finishing.reset();
    // A request made while the recording was finishing is served now that its bytes have been
    // taken over.
    if (watchAsked) {
        watchAsked = false;
        startWatching();
    }
}

bool GameApplication::watchLastGame() {
    // A recording of the whole session cannot hold a replay inside it.
    if (recordingSession) {
        return false;
    }
    if (gameRecorder != nullptr) {
        // Set before finishing: if the recorder is done at once, keepFinishedGame runs inside the
        // next call and starts the replay because of this flag. Otherwise that happens from
        // onTick.
        watchAsked = true;
        finishGameRecording();
        return true;
    }
    // The game over kept the game already, or keeps it at the end of this tick.
    if (finishing == nullptr && lastGame.empty()) {
        return false;
    }
    watchAsked = true;
    return true;
}

void GameApplication::startWatching() {
    auto replay = std::make_unique<ReplayPlayer>();
    // Nothing has been changed yet, so a recording that cannot be read leaves the running game as
    // it is.
    if (lastGame.empty() || !replay->loadBytes(lastGame, "last game")) {
        return;
    }
    // The recorded player's keys, read by the replayed levels' players as they are made.
    keysBeforeWatching = settings.keys;
    decodeKeyBindings(replay->header().gameData, settings.keys);
    Level* scene = loadLevel(this, replay->header().levelFile);
    if (scene == nullptr) {
        settings.keys = keysBeforeWatching;
        return;
    }
    // The replay starts once its scene is the root, after the transition.
    watched = std::move(replay);
    // onTick compares the root with watchScene to know when the replay can start.
    watchScene = scene;
    setScene(scene);
}

void GameApplication::onTick() {
    Application::onTick();
    updateReplayMark();
    if (chainTickHashes && replay() != nullptr) {
        // The new value hashes the one before together with this tick's state, so a difference in
        // one tick carries on into the later values.
        replay::Fnv64 chain;
        chain.addU64(tickHashChain);
        chain.addU64(stateHash());
        tickHashChain = chain.value();
    }
    if (finishing != nullptr && finishing->finished()) {
        keepFinishedGame();
    }
    Node* scene = root;
    if (watchAsked) {
        if (finishing == nullptr) {
            watchAsked = false;
            startWatching();
        }
        return;
    }
    // A watched game is not recorded again: this branch returns from the load of its level until
    // onReplayLeft clears watched.
    if (watched != nullptr) {
        if (watchScene != nullptr && scene == watchScene && replay() == nullptr) {
            watchScene = nullptr;
            startReplay(watched.get());
        }
        return;
    }
    if (replay() != nullptr || folder.empty()) {
        return;
    }
    auto* level = dynamic_cast<Level*>(scene);
    // keptScene is a level already handed on at its game over, which stays the root until another
    // scene replaces it.
    if (level == nullptr || scene == keptScene) {
        return;
    }
    if (scene == recordedScene) {
        // First the track, score and ticks of this tick, then the end, because keepGameAtItsEnd
        // hands those values on to the finishing set.
        followRecordedGame(*level);
        keepGameAtItsEnd(*level);
        return;
    }
    // A new game is the root (a restart, or the game after a replay): the one before is over.
    finishGameRecording();
    // Comes after the old game is finished, because this replaces the recorder and resets the
    // recorded values.
    startGameRecording(scene);
}

void GameApplication::keepGameAtItsEnd(Level& level) {
    if (!level.gameOver) {
        return;
    }
    // The score goes to the best score in this tick, so that best.replay is decided with it.
    level.recordScore();
    recordedGameIsBest = level.newBest;
    // Kept at once, not at the end of the program: a crash or a power cut must not lose it.
    keptScene = recordedScene;
    // Clears recordedScene, so keptScene has to be set before; otherwise it would be null and
    // onTick would record the ended level as a new game.
    finishGameRecording();
}

bool GameApplication::loadReplayMark(const std::string& file) {
    auto mark = std::make_unique<Node>(&transition);
    Node* loaded = loadNodeFile(mark.get(), file);
    if (loaded == nullptr) {
        diagnostics() << "Replay mark '" << file
                      << "' could not be loaded; replays are shown without it" << std::endl;
        return false;
    }
    // Replaced after a successful load; a failed one leaves the earlier mark in use.
    replayMark = std::move(mark);
    markProgress = dynamic_cast<TextNode*>(loaded->findChild("progress"));
    return true;
}

// Counts 60 ticks to a second and drops the remainder: 3900 ticks are 65 seconds, shown as 1:05.
std::string GameApplication::replayMarkText(std::uint64_t playedTicks, std::uint64_t totalTicks) {
    const auto clock = [](std::uint64_t ticks) {
        const std::uint64_t seconds = ticks / 60;
        const std::uint64_t rest = seconds % 60;
        return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
    };
    return "Replay   " + clock(playedTicks) + " / " + clock(totalTicks) + "   Esc to leave";
}

void GameApplication::updateReplayMark() {
    const ReplayPlayer* playing = replay();
    const bool shown = playing != nullptr && !headless() && replayMark != nullptr;
    if (shown) {
        const std::uint64_t total = playing->recordedTicks();
        // The tick is capped at the total, so the clock cannot run past the recording's length.
        const std::string text = replayMarkText(std::min(playing->tick(), total), total);
        // The shown seconds stay the same for many ticks, so setText is spared on those.
        if (text != markText) {
            markText = text;
            if (markProgress != nullptr) {
                markProgress->setText(text);
            }
        }
    }
    markShown = shown;
}

void GameApplication::drawOverlay(sf::RenderTarget& target, sf::Vector2f topLeft) {
    if (!markShown) {
        return;
    }
    sf::RenderStates states;
    states.transform.translate(topLeft);
    replayMark->draw(target, states, 0.f);
}

void GameApplication::onReplayEnded() {
    if (exitAtReplayEnd) {
        running = false;
    }
    // Otherwise the last picture of the replay stays until Escape.
}

void GameApplication::onReplayLeft() {
    // Without a watched game there is nothing to go back to: leaving a replay started another way
    // ends the program.
    if (watched == nullptr) {
        running = false;
        return;
    }
    // Stopped before watched is reset, as the replay runs from the object it owns. The keys come
    // back before loadNextGame, because players read them as they are made.
    stopReplay();
    settings.keys = keysBeforeWatching;
    // A new game of the kind played begins; it is recorded once it is the root.
    if (Level* next = loadNextGame()) {
        setScene(next);
    }
    watched.reset();
    watchScene = nullptr;
}

} // namespace zeph::game

namespace zeph::game {

std::string GameApplication::kind() const {
    return daily ? dailyKind(*daily) : kNormalKind;
}

std::string GameApplication::kindFolder() const {
    return kindFolder(kind());
}

// Normal games use the data folder itself, a daily game a folder named by its date below "daily".
// Without a data folder the result is empty, which loadGhostOfKind takes as nothing to load.
std::string GameApplication::kindFolder(const std::string& gameKind) const {
    if (folder.empty()) {
        return "";
    }
    const std::optional<UtcDate> date = dateOfKind(gameKind);
    return date ? folder + "/daily/" + date->text() : folder;
}

BestScore& GameApplication::kindBestScore() {
    return daily ? dailyBest : bestScore;
}

void GameApplication::playKind(std::optional<UtcDate> date) {
    // Saved only on the way from normal to daily. From one day to another liveSeeds is already the
    // daily source, and saving that would lose the normal one.
    if (date && !daily) {
        seedsBeforeDaily = input.liveSeeds;
    } else if (!date && daily) {
        input.liveSeeds = seedsBeforeDaily;
    }
    daily = date;
    dailySeedsScene = nullptr;
    if (daily) {
        input.liveSeeds = [this] { return nextDailySeed(); };
        dailyBest = BestScore(kindFolder());
        dailyBest.load();
    }
    loadGhostOfKind();
}

std::uint64_t GameApplication::nextDailySeed() {
    // Every game draws the day's sequence from its start: a seed drawn for a new root (a
    // level's first tick) starts it again. Seeds drawn while the transition shows belong to
    // the game that is ending.
    const Node* scene = root;
    if (scene != &transition && scene != dailySeedsScene) {
        dailySeedsScene = scene;
        dailySeeds = DailySeeds(daily.value_or(UtcDate{}));
    }
    return dailySeeds.next();
}

void GameApplication::switchKind() {
    // The kind changes first, since loadNextGame takes the mark, the seeds and the ghost from it.
    playKind(daily ? std::nullopt : std::optional<UtcDate>(today));
    if (Level* next = loadNextGame()) {
        setScene(next);
    }
}

Level* GameApplication::loadNextGame() {
    if (daily) {
        // Nothing drawn while loading may take the new game's seeds from another game.
        dailySeedsScene = nullptr;
        dailySeeds = DailySeeds(*daily);
    }
    Level* level = loadLevel(this, Level::kSceneFile);
    if (level == nullptr) {
        return nullptr;
    }
    if (daily) {
        level->showDailyMark("Daily " + daily->text());
    }
    if (std::shared_ptr<const GhostTrack> track = ghostTrack()) {
        level->setGhost(std::make_unique<Ghost>(level, std::move(track)));
    }
    return level;
}

// A chosen track takes precedence over the kind's best run in ghostTrack and keeps loadGhostOfKind
// from reading that file. It is raced from the next loadNextGame on.
void GameApplication::raceGhost(std::shared_ptr<const GhostTrack> track) {
    chosenTrack = std::move(track);
}

std::shared_ptr<const GhostTrack> GameApplication::ghostTrack() const {
    if (chosenTrack != nullptr) {
        return chosenTrack;
    }
    // The ghost setting governs the best run; a chosen track is raced regardless.
    return settings.ghost ? bestTrack : nullptr;
}

void GameApplication::loadGhostOfKind() {
    // Dropped before the returns below, or the run of the previous kind would still be raced.
    bestTrack.reset();
    const std::string kindPath = kindFolder();
    if (!settings.ghost || chosenTrack != nullptr || kindPath.empty()) {
        return;
    }
    const std::string file = kindPath + "/" + kBestReplayFile;
    std::error_code missing;
    // Having no best run yet is normal and passes without a message. symlink_status does not
    // follow links, so a broken link counts as present and goes on to the reader below.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, missing))) {
        return;
    }
    std::string problem;
    GhostTrack track = ghostTrackOfFile(file, problem);
    if (track.empty()) {
        diagnostics() << "The best run '" << file << "' cannot be raced as a ghost: " << problem
                      << std::endl;
        return;
    }
    bestTrack = std::make_shared<const GhostTrack>(std::move(track));
}

void GameApplication::followRecordedGame(Level& level) {
    if (recordedGameOver) {
        return;
    }
    // Comes before the game over check, so the track includes the tick in which the game ends.
    recordCreature(recordedTrack, level);
    if (!level.gameOver) {
        return;
    }
    recordedGameOver = true;
    recordedScore = level.score;
    recordedTicks = level.ticks;
    if (tablesFolder.empty()) {
        return;
    }
    ScoreTable table(tablesFolder, recordedKind);
    table.load();
    // The game is not in the table yet, as enterInTable adds it later, so this is the place its
    // score would take; 0 means none. Place 3 in a daily run reads "#3 in today's table".
    const std::size_t place = table.rankFor(level.score);
    const std::string where = daily ? "today's table" : "the score table";
    std::string text =
        place > 0 ? "#" + std::to_string(place) + " in " + where : "Not among the ten best";
    text += daily ? "    T: normal game" : "    T: today's daily run";
    level.showRank(text);
}

void GameApplication::enterInTable() {
    // A game left before its game over can still be kept as a replay but gets no place in the
    // table.
    if (!finishingGameOver || tablesFolder.empty() || finishing == nullptr) {
        return;
    }
    ScoreTable table(tablesFolder, finishingKind);
    table.load();
    ScoreEntry entry;
    entry.score = finishingScore;
    entry.date = ScoreTable::dateNow();
    entry.ticks = finishingTicks;
    table.add(entry, finishing->bytes());
}

} // namespace zeph::game
