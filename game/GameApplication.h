#pragma once

#include "engine/core/Application.h"

namespace zeph::game {

// The game's application: the engine's, unchanged, under the game's own name.
class GameApplication : public Application {
public:
    using Application::Application;
};

} // namespace zeph::game
