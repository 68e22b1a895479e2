#include "game/GameApplication.h"

namespace zeph::game {

GameApplication::GameApplication(TickClock* tickClock)
    : Application(tickClock), muteKey([this](const sf::Event::KeyEvent& event) {
          if (event.code == sf::Keyboard::M) {
              mixer.setMuted(!mixer.muted());
          }
      }) {
    keyListeners.push_back(&muteKey);
}

GameApplication::~GameApplication() {
    keyListeners.remove(&muteKey);
}

} // namespace zeph::game
