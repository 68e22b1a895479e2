// zeph-balance: how much skill the game asks for. Plays the real level many times with no
// window, faster than real time, once with a player who does nothing and once with a simple
// scripted player who chases the nearest animal, each over the same seeds, and prints the
// distributions of survival time and score.
//
//     zeph-balance [--seeds N] [--first SEED] [--limit SECONDS] [--scene FILE]
//
// Run it from the folder that holds "assets" (the repository's root); it needs an X display
// for the textures (a virtual one will do).

#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "tools/balance/BalanceRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using zeph::game::Level;
using zeph::game::RunResult;
using zeph::game::Strategy;

namespace {

struct Options {
    int seeds = 100;
    unsigned long long first = 1;
    double limit = 300;
    std::string scene = Level::kSceneFile;
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double index = share * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(index);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (index - static_cast<double>(low));
}

void printRow(const char* what, const std::vector<double>& values) {
    std::printf("  %-14s min %7.1f  p10 %7.1f  p25 %7.1f  median %7.1f  p75 %7.1f  p90 %7.1f  "
                "max %7.1f\n",
                what, percentile(values, 0), percentile(values, 0.1), percentile(values, 0.25),
                percentile(values, 0.5), percentile(values, 0.75), percentile(values, 0.9),
                percentile(values, 1));
}

struct Summary {
    double medianSurvival = 0;
    double medianScore = 0;
};

Summary playAll(const Options& options, Strategy strategy, const char* name) {
    std::vector<double> survival;
    std::vector<double> scores;
    int limited = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < options.seeds; ++i) {
        const RunResult result =
            zeph::game::playOnce(options.scene, strategy, options.first + i, options.limit);
        survival.push_back(result.survivalSeconds);
        scores.push_back(result.score);
        limited += result.endedByLimit ? 1 : 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double played = 0;
    for (double s : survival) {
        played += s;
    }
    std::printf("%s: %d games, %.0f s of play in %.1f s (%.0fx real time)%s\n", name, options.seeds,
                played, seconds, seconds > 0 ? played / seconds : 0.0, limited > 0 ? "" : "");
    printRow("survival (s)", survival);
    printRow("score", scores);
    if (limited > 0) {
        std::printf("  %d games were still running at the limit of %.0f s\n", limited,
                    options.limit);
    }
    return {percentile(survival, 0.5), percentile(scores, 0.5)};
}

bool readOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "Option '%s' needs a value\n", name.c_str());
            return false;
        }
        const char* value = argv[++i];
        char* end = nullptr;
        if (name == "--seeds") {
            options.seeds = static_cast<int>(std::strtol(value, &end, 10));
        } else if (name == "--first") {
            options.first = std::strtoull(value, &end, 10);
        } else if (name == "--limit") {
            options.limit = std::strtod(value, &end);
        } else if (name == "--scene") {
            options.scene = value;
            continue;
        } else {
            std::fprintf(stderr, "Unknown option '%s'\n", name.c_str());
            return false;
        }
        if (end == value || *end != '\0') {
            std::fprintf(stderr, "Option '%s' wants a number, not '%s'\n", name.c_str(), value);
            return false;
        }
    }
    if (options.seeds < 1 || !(options.limit > 0)) {
        std::fprintf(stderr, "--seeds must be at least 1 and --limit above 0\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        return 2;
    }
    zeph::game::registerGameNodeTypes();
    // The game's own console lines ("POWERUP! YAAY") would drown the figures.
    std::ostringstream gameOutput;
    std::streambuf* console = std::cout.rdbuf(gameOutput.rdbuf());
    std::printf("Seeds %llu to %llu, games stop at %.0f s\n", options.first,
                options.first + static_cast<unsigned long long>(options.seeds) - 1, options.limit);
    const Summary idle = playAll(options, Strategy::Idle, "(a) no input");
    const Summary chaser = playAll(options, Strategy::Chaser, "(b) chases the nearest animal");
    std::printf("Median survival: (a) %.1f s, (b) %.1f s, ratio %.2f; median score (a) %.0f\n",
                idle.medianSurvival, chaser.medianSurvival,
                idle.medianSurvival > 0 ? chaser.medianSurvival / idle.medianSurvival : 0.0,
                idle.medianScore);
    std::cout.rdbuf(console);
    return 0;
}
