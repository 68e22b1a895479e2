// Engine and bare libraries side by side on the same work, in one process, interleaved.
// Prints one line per comparison:
//   ratio <name> <engine median ms> <bare median ms> <ratio>
// then whether both sides ended identical, the game's own figures and a markdown table.
// Run from the repository root on a display (frames are drawn); --quick runs fewer rounds.
#include "FrameCompare.h"
#include "GameScale.h"
#include "PhysicsCompare.h"

#include "engine/core/Application.h"
#include "game/GameNodeTypes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

std::string tableRow(const Comparison& c) {
    char row[300];
    std::snprintf(row, sizeof row, "| %s | %.3f ms | %.3f ms (%s) | %.2f |\n", c.name.c_str(),
                  c.engineMs, c.bareMs, c.bareDescription.c_str(), c.ratio());
    return row;
}

} // namespace

int main(int argc, char** argv) {
    registerGameNodeTypes();
    bool quick = false;
    // "--only NAME" runs one part (tick, frame, build, lights, game), for profiling; "spread"
    // runs the game's tick with 5,000 objects dropped over 60 ticks alone; "world" the build
    // and deletion of a World of 1,000 boxes without a window alone; "world-parts" that beside
    // its two parts (the nodes and bodies made in code, and one read of the description).
    std::string only;
    for (int i = 1; i < argc; ++i) {
        quick = quick || std::strcmp(argv[i], "--quick") == 0;
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        }
    }
    auto runs = [&only](const char* part) { return only.empty() || only == part; };
    if (only == "series") {
        // Tick and frame time against the number of objects, for bench/plot.py.
        Application application;
        for (int count : {250, 500, 1000, 2000, 3000, 5000}) {
            const Comparison tick = compareTick(count, true, false);
            std::printf("series tick %d %.4f %.4f\n", count, tick.engineMs, tick.bareMs);
            const Comparison frame = compareSprites(application, count, false);
            std::printf("series frame %d %.4f %.4f\n", count, frame.engineMs, frame.bareMs);
            std::fflush(stdout);
        }
        return 0;
    }
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "zeph-compare";
    std::filesystem::create_directories(scratch);

    std::vector<Comparison> results;
    auto report = [&results](Comparison c) {
        printRatio(c);
        results.push_back(std::move(c));
    };
    if (runs("tick")) {
        for (bool awake : {true, false}) {
            for (int boxes : {1000, 5000}) {
                report(compareTick(boxes, awake, quick));
            }
        }
    }
    if (runs("build") || only == "world" || only == "world-parts") {
        // Before the application's window: no graphics context exists yet.
        report(compareWorldLifetime(1000, quick));
    }
    if (only == "world-parts") {
        for (Comparison& part : compareWorldParts(1000, quick)) {
            report(std::move(part));
        }
    }
    if (only == "world" || only == "world-parts") {
        // Alone, these run without a display: nothing below is needed.
        for (const Comparison& c : results) {
            std::printf("identical %s %s\n", c.name.c_str(), c.identical ? "yes" : "NO");
        }
        return 0;
    }
    Application application;
    if (runs("frame")) {
        for (int sprites : {1000, 5000}) {
            report(compareSprites(application, sprites, quick));
        }
    }
    if (runs("build")) {
        report(compareBuild(1000, quick));
        report(compareBuildInclude(1000, quick, scratch.string()));
    }
    Comparison rays;
    if (runs("lights")) {
        report(compareLights(application, 16, quick));
        rays = compareRayCast(application, quick);
        std::printf("raycast-per-light engine=%.4f ms bare=%.4f ms ratio=%.3f\n", rays.engineMs,
                    rays.bareMs, rays.ratio());
    }
    for (const Comparison& c : results) {
        std::printf("identical %s %s\n", c.name.c_str(), c.identical ? "yes" : "NO");
    }

    std::string gameTable;
    if (only == "spread") {
        measureGameTicks(application, 5000, 16, 60, quick, gameTable);
    }
    if (runs("game")) {
        for (int objects : {100, 1000, 5000}) {
            measureGameTicks(application, objects, 16, 1, quick, gameTable);
        }
        measureGameTicks(application, 5000, 16, 60, quick, gameTable);
        measureRestartAndSpawn(application, quick, gameTable);
        measureGameFrames(application, quick, gameTable);
    }

    std::printf("\n| Work | Engine | Bare library, same work | Ratio |\n|---|---|---|---|\n");
    for (const Comparison& c : results) {
        std::printf("%s", tableRow(c).c_str());
    }
    if (runs("lights")) {
        std::printf("| Ray casting, one light of radius 200 | %.4f ms | %.4f ms (%s) | %.2f |\n",
                    rays.engineMs, rays.bareMs, rays.bareDescription.c_str(), rays.ratio());
    }
    std::printf("%s", gameTable.c_str());
    std::filesystem::remove_all(scratch);
    return 0;
}
