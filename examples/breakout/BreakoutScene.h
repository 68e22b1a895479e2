#pragma once

#include <memory>
#include <string>

class Application;
class World;

namespace breakout {

// The scene in `path` as a World with its children, shown by `application` (null for a World
// run without a window), or null after the loader's message.
std::unique_ptr<World> loadBreakoutScene(Application* application, const std::string& path);

} // namespace breakout
