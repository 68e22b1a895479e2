#include "game/GameApplication.h"

namespace zeph::game {

GameApplication::GameApplication(TickClock* tickClock)
    : Application(tickClock), muteKey([this](const sf::Event::KeyEvent& event) {
          if (event.code == sf::Keyboard::M) {
              mixer.setMuted(!mixer.muted());
              settings.muted = mixer.muted();
          }
      }) {
    keyListeners.push_back(&muteKey);
}

GameApplication::~GameApplication() {
    keyListeners.remove(&muteKey);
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

} // namespace zeph::game
