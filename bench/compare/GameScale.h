#pragma once

#include <string>

namespace zeph {
class Application;
} // namespace zeph

// The game's own figures on its shipped level (run from the repository root): ticks with many
// falling objects and extra lights, restarting the level, spawning one object, and frames per
// second with the light map on and off. Each prints its own lines and adds a row to `table`.
// The objects are dropped in `dropTicks` equal parts, one part a tick, before the measured
// ticks (1: all at once).
void measureGameTicks(zeph::Application& application, int objects, int lights, int dropTicks,
                      bool quick, std::string& table);
void measureRestartAndSpawn(zeph::Application& application, bool quick, std::string& table);
void measureGameFrames(zeph::Application& application, bool quick, std::string& table);
