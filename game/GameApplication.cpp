#include "game/GameApplication.h"

#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "game/GameReplays.h"
#include "game/Level.h"

#include <filesystem>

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
      }) {
    keyListeners.push_back(&muteKey);
    keyListeners.push_back(&watchKey);
}

GameApplication::~GameApplication() {
    stopReplay();
    if (gameRecorder != nullptr) {
        removeRecorder(gameRecorder.get());
    }
    keyListeners.remove(&muteKey);
    keyListeners.remove(&watchKey);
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

void GameApplication::keepReplays(const std::string& replayFolder) {
    folder = replayFolder;
    if (!folder.empty()) {
        startGameRecording(root);
    }
}

void GameApplication::startGameRecording(Node* scene) {
    recordedScene = scene;
    recordedGameIsBest = false;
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
            finishing->saveTo(folder + "/" + kBestReplayFile);
        }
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
    const auto* level = dynamic_cast<const Level*>(scene);
    if (level == nullptr) {
        return;
    }
    if (scene == recordedScene) {
        recordedGameIsBest = recordedGameIsBest || level->newBest;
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
    // A new game begins; it is recorded once it is the root.
    if (Level* next = loadLevel(this, Level::kSceneFile)) {
        setScene(next);
    }
    watched.reset();
    watchScene = nullptr;
}

} // namespace zeph::game
