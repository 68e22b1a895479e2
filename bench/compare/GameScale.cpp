/*
 * Loads the game's level from its scene file and times ticks under a load of falling objects and
 * lights, reloads, single spawns and drawn frames. Each measurement starts from a level of its
 * own, so none inherits objects from another. Object files are taken in a fixed cycle and drop
 * places come from a seeded generator, which keeps the load the same from run to run. Results are
 * printed as they come and also appended as Markdown rows to the caller's table.
 */
#include "GameScale.h"

#include "FrameCompare.h"
#include "Timing.h"

#include "engine/core/Application.h"
#include "engine/scene/NodeFactory.h"
#include "game/Level.h"

#include <SFML/System/Clock.hpp>
#include <box2d/b2_world.h>
#include <cstdio>
#include <json/value.h>
#include <memory>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

// The loops below pick entries with i % 6, so adding or removing a file means changing that number
// in both places.
const char* const objectFiles[] = {
    "assets/scripts/animals/sheep.json", "assets/scripts/animals/chicken.json",
    "assets/scripts/animals/pig.json",   "assets/scripts/objects/rock.json",
    "assets/scripts/objects/bomb.json",  "assets/scripts/objects/anvil.json",
};

// Returns null when the scene file does not load. The caller owns the level.
std::unique_ptr<Level> shippedLevel(Application& application) {
    std::unique_ptr<Level> level(loadLevel(&application, Level::kSceneFile));
    if (level) {
        // The measurement holds no keys: the game never restarts under it.
        level->keyHeld = [](sf::Keyboard::Key) { return false; };
    }
    return level;
}

// Where dropped objects go: over the level's width and from above its top down to its bottom,
// so that most are still falling through the measured ticks. The same sequence every run.
class DropPlaces {
public:
    // The first draw is stored before the second is made, which fixes their order. The x lies in 0
    // to 999 and y in -2000 to 399, where negative values are above the level's top.
    sf::Vector2f next() {
        const float x = draw(1000);
        return {x, draw(2400) - 2000.f};
    }

private:
    float draw(unsigned range) {
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 8) % range);
    }
    unsigned state = 99;
};

// Drops objects `first` to `first + count - 1` of the cycle of object files.
void dropObjects(Level& level, int first, int count, DropPlaces& places) {
    Node* objects = level.findChild("objects");
    // The index carries on from the batch before, so the mix of objects does not depend on how
    // they are split: a batch starting at 250 begins with entry 250 % 6 = 4.
    for (int i = first; i < first + count; ++i) {
        Node* node = loadNodeFile(objects, objectFiles[i % 6]);
        // An object that fails to load uses up no place, so the next one gets it.
        if (node != nullptr) {
            node->setPosition(places.next());
        }
    }
}

void addLights(Level& level, int count) {
    for (int i = 0; i < count; ++i) {
        Json::Value light(Json::objectValue);
        light["type"] = "light";
        light["radius"] = 200;
        light["position"][0] = 64 + (i % 8) * 128;
        light["position"][1] = 144 + (i / 8) * 288;
        if (Node* node = createNode(&level, light)) {
            level.addChild(node);
        }
    }
}

std::size_t countChildren(Level& level) {
    Node* objects = level.findChild("objects");
    return objects != nullptr ? objects->children.size() : 0;
}

} // namespace

void measureGameTicks(Application& application, int objects, int lights, int dropTicks, bool quick,
                      std::string& table) {
    std::unique_ptr<Level> level = shippedLevel(application);
    if (!level) {
        std::printf("game: the shipped level did not load\n");
        return;
    }
    addLights(*level, lights);
    // Objects made in one tick fall in step and leave their broad-phase boxes in the same
    // ticks; spread over several ticks, as the level's spawning spreads them, they do not.
    DropPlaces places;
    for (int tick = 0; tick < dropTicks; ++tick) {
        // Batch limits come from the running total, so rounding loses no object: 5000 over 60
        // ticks gives batches of 83, 83 and then 84, and the last one ends exactly at 5000.
        const int first = objects * tick / dropTicks;
        dropObjects(*level, first, objects * (tick + 1) / dropTicks - first, places);
        // No tick follows the last batch, so the first measured tick is also the first one for
        // those objects.
        if (tick + 1 < dropTicks) {
            level->update(Application::step);
        }
    }
    // Taken again after the run, since objects may come or go while the game's own logic ticks.
    const std::size_t before = countChildren(*level);
    // Each tick's time, and the part of it the physics library spent in its step as its own
    // profile measures it: the floor the engine's tick cannot go below.
    std::vector<double> times;
    std::vector<double> steps;
    const int ticks = quick ? 120 : 360;
    for (int i = 0; i < ticks; ++i) {
        const auto start = std::chrono::steady_clock::now();
        level->update(Application::step);
        times.push_back(millisecondsSince(start));
        // Box2D keeps the profile of its latest step only, in milliseconds, so it has to be read
        // after every update.
        steps.push_back(level->physics->GetProfile().step);
    }
    const double mean = average(times);
    const double p99 = percentile(times, 0.99);
    const double stepMean = average(steps);
    const double stepP99 = percentile(steps, 0.99);
    const std::string name = dropTicks > 1 ? "game-tick-spread" : "game-tick";
    const std::string spread =
        dropTicks > 1 ? " dropped-over=" + std::to_string(dropTicks) + "-ticks" : "";
    std::printf("%s objects=%d lights=%d%s mean=%.3f ms median=%.3f ms p99=%.3f ms "
                "ticks/s=%.0f (objects %zu at start, %zu at end)\n",
                name.c_str(), objects, lights, spread.c_str(), mean, median(times), p99,
                1000.0 / mean, before, countChildren(*level));
    // Only the means are subtracted. The two p99 values may come from different ticks, so their
    // difference would describe no real tick.
    std::printf("%s-physics objects=%d step mean=%.3f ms p99=%.3f ms (b2World::Step, "
                "its own profile) rest mean=%.3f ms\n",
                name.c_str(), objects, stepMean, stepP99, mean - stepMean);
    const std::string when =
        dropTicks > 1 ? ", dropped over " + std::to_string(dropTicks) + " ticks" : "";
    char row[300];
    std::snprintf(row, sizeof row,
                  "| Game tick, %d falling objects%s, %d extra lights | %.2f ms mean, p99 %.2f "
                  "ms (%.0f ticks/s) | physics step alone %.2f ms mean, p99 %.2f ms | — |\n",
                  objects, when.c_str(), lights, mean, p99, 1000.0 / mean, stepMean, stepP99);
    table += row;
}

void measureRestartAndSpawn(Application& application, bool quick, std::string& table) {
    std::vector<double> restarts;
    // Loaded before timing starts, so that the first restart already has an old level to delete.
    // No tick runs on the levels made below, so they keep their own key handling.
    std::unique_ptr<Level> current = shippedLevel(application);
    for (int i = 0; i < (quick ? 10 : 40); ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Level> next(loadLevel(&application, Level::kSceneFile));
        // The old level is destroyed by this assignment, inside the timed part. Both levels exist
        // at once until then.
        current = std::move(next);
        restarts.push_back(millisecondsSince(start));
    }
    Node* objects = current->findChild("objects");
    std::vector<double> spawns;
    for (int i = 0; i < (quick ? 200 : 1000); ++i) {
        const auto start = std::chrono::steady_clock::now();
        loadNodeFile(objects, objectFiles[i % 6]);
        spawns.push_back(millisecondsSince(start));
    }
    std::printf("game-restart median=%.3f ms (loadLevel + deleting the old level)\n",
                median(restarts));
    std::printf("game-spawn median=%.4f ms (one object from its file)\n", median(spawns));
    char row[240];
    std::snprintf(row, sizeof row,
                  "| Restart the shipped level (load + delete the old one) | %.2f ms | — | — |\n"
                  "| Spawn one object from its file | %.3f ms | — | — |\n",
                  median(restarts), median(spawns));
    table += row;
}

void measureGameFrames(Application& application, bool quick, std::string& table) {
    std::unique_ptr<Level> level = shippedLevel(application);
    if (!level) {
        return;
    }
    application.window.setActive(true);
    double fps[2] = {0, 0};
    // The light setting doubles as the index into fps: fps[1] is with light and is measured first,
    // fps[0] without. Both runs use the same level, so the second continues from where the first
    // left it.
    for (int lightOn = 1; lightOn >= 0; --lightOn) {
        level->lighting.enabled = lightOn == 1;
        application.root = level.get();
        sf::Clock frameClock;
        std::vector<double> frames;
        for (int i = 0; i < (quick ? 90 : 300); ++i) {
            // The tick runs before the clock is read, so game logic and physics stay out of the
            // frame time.
            level->update(Application::step);
            const auto start = std::chrono::steady_clock::now();
            application.renderFrame(frameClock);
            // Waiting for the driver puts the graphics card's work into this frame's time and not
            // into a later one's.
            finishDrawing();
            frames.push_back(millisecondsSince(start));
        }
        // The application was only lent the level. Clearing the pointer keeps it from referring to
        // a level that is destroyed when this function returns.
        application.root = nullptr;
        fps[lightOn] = 1000.0 / median(frames);
        std::printf("game-frame light=%s median=%.2f ms (%.0f frames/s)\n", lightOn ? "on" : "off",
                    median(frames), fps[lightOn]);
    }
    char row[200];
    std::snprintf(row, sizeof row,
                  "| Game frame, shipped level, light on / off | %.0f / %.0f frames/s | — | — |\n",
                  fps[1], fps[0]);
    table += row;
}
