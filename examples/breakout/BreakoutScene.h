#pragma once

#include <memory>
#include <string>

namespace zeph {
class Application;
class World;
} // namespace zeph

namespace breakout {

// The scene in `path` as a World with its children, shown by `application` (null for a World
// run without a window), or null after the loader's message.
std::unique_ptr<zeph::World> loadBreakoutScene(zeph::Application* application,
                                               const std::string& path);

} // namespace breakout
