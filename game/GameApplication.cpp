#include "game/GameApplication.h"

#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "engine/scene/Diagnostics.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "game/ScoreTable.h"

#include <filesystem>
#include <ostream>

namespace zeph::game {

const sf::Vector2u GameApplication::kViewSize(1024, 576);

GameApplication::GameApplication(TickClock* tickClock, Display display)
    : Application(kViewSize, tickClock, display), muteKey([this](const sf::Event::KeyEvent& event) {
          // A replayed M is the recorded player's, not this one's.
          if (event.code == sf::Keyboard::M && replay() == nullptr) {
              mixer.setMuted(!mixer.muted());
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
        mixer.pauseAll();
    } else {
        mixer.resumeAll();
    }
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

void GameApplication::startGameRecording(Node* scene) {
    recordedScene = scene;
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
    finishing = std::move(gameRecorder);
    finishingIsBest = recordedGameIsBest;
    finishingKind = recordedKind;
    finishingTrack = std::move(recordedTrack);
    recordedTrack.clear();
    finishingGameOver = recordedGameOver;
    finishingScore = recordedScore;
    finishingTicks = recordedTicks;
    recordedScene = nullptr;
    if (finishing->finished()) {
        keepFinishedGame();
    }
}

void GameApplication::keepFinishedGame() {
    if (finishing == nullptr) {
        return;
    }
    if (finishing->ticks() > 0 && !folder.empty()) {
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
    if (watchAsked) {
        watchAsked = false;
        startWatching();
    }
    finishing.reset();
}

bool GameApplication::watchLastGame() {
    // A recording of the whole session cannot hold a replay inside it.
    if (gameRecorder == nullptr || recordingSession) {
        return false;
    }
    watchAsked = true;
    finishGameRecording();
    return true;
}

void GameApplication::startWatching() {
    auto replay = std::make_unique<ReplayPlayer>();
    if (!replay->loadBytes(finishing->bytes(), "last game")) {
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
    watchScene = scene;
    setScene(scene);
}

void GameApplication::onTick() {
    Application::onTick();
    if (chainTickHashes && replay() != nullptr) {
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
        return;
    }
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
    if (level == nullptr) {
        return;
    }
    if (scene == recordedScene) {
        recordedGameIsBest = recordedGameIsBest || level->newBest;
        followRecordedGame(*level);
        return;
    }
    // A new game is the root (a restart, or the game after a replay): the one before is over.
    finishGameRecording();
    startGameRecording(scene);
}

void GameApplication::onReplayEnded() {
    if (exitAtReplayEnd) {
        running = false;
    }
    // Otherwise the last picture of the replay stays until Escape.
}

void GameApplication::onReplayLeft() {
    if (watched == nullptr) {
        running = false;
        return;
    }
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

void GameApplication::raceGhost(std::shared_ptr<const GhostTrack> track) {
    chosenTrack = std::move(track);
}

std::shared_ptr<const GhostTrack> GameApplication::ghostTrack() const {
    if (chosenTrack != nullptr) {
        return chosenTrack;
    }
    return settings.ghost ? bestTrack : nullptr;
}

void GameApplication::loadGhostOfKind() {
    bestTrack.reset();
    const std::string kindPath = kindFolder();
    if (!settings.ghost || chosenTrack != nullptr || kindPath.empty()) {
        return;
    }
    const std::string file = kindPath + "/" + kBestReplayFile;
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, missing))) {
        return;
    }
    ReplayPlayer replay;
    std::string problem;
    GhostTrack track;
    if (replay.load(file)) {
        track = ghostTrackOf(replay, problem);
    } else {
        problem = replay.error();
    }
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
    const std::size_t place = table.rankFor(level.score);
    const std::string where = daily ? "today's table" : "the score table";
    std::string text =
        place > 0 ? "#" + std::to_string(place) + " in " + where : "Not among the ten best";
    text += daily ? "    T: normal game" : "    T: today's daily run";
    level.showRank(text);
}

void GameApplication::enterInTable() {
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
