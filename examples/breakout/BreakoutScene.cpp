/*
 * Loads the scene as a plain World that the caller owns; null passes through.
 */
#include "BreakoutScene.h"

#include "engine/core/LoadScene.h"
#include "engine/core/World.h"

using namespace zeph;

namespace breakout {

std::unique_ptr<World> loadBreakoutScene(Application* application, const std::string& path) {
    return loadScene<World>(application, path);
}

} // namespace breakout
