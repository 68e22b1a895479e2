#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Timing helpers of the side-by-side comparisons: both sides run in one process, one round of
// each in turn (the order alternating), and each side's median round is what counts.

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

template <class Work> double timeOnce(Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return millisecondsSince(start);
}

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double average(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) {
        sum += value;
    }
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The value below which `share` of the values lie (nearest rank).
inline double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[rank];
}

struct Comparison {
    std::string name;
    double engineMs = 0;
    double bareMs = 0;
    bool identical = true;
    std::string bareDescription;

    double ratio() const { return bareMs > 0 ? engineMs / bareMs : 0; }
};

// Runs `rounds` rounds of both sides, alternating which goes first. Each side's `prepare`
// runs untimed before each of its rounds.
template <class EnginePrepare, class Engine, class BarePrepare, class Bare>
Comparison interleaved(const std::string& name, int rounds, EnginePrepare enginePrepare,
                       Engine engine, BarePrepare barePrepare, Bare bare) {
    std::vector<double> engineTimes;
    std::vector<double> bareTimes;
    auto runEngine = [&] {
        enginePrepare();
        engineTimes.push_back(timeOnce(engine));
    };
    auto runBare = [&] {
        barePrepare();
        bareTimes.push_back(timeOnce(bare));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            runEngine();
            runBare();
        } else {
            runBare();
            runEngine();
        }
    }
    Comparison result;
    result.name = name;
    result.engineMs = median(engineTimes);
    result.bareMs = median(bareTimes);
    return result;
}

template <class Engine, class Bare>
Comparison interleaved(const std::string& name, int rounds, Engine engine, Bare bare) {
    auto nothing = [] {};
    return interleaved(name, rounds, nothing, engine, nothing, bare);
}

inline void printRatio(const Comparison& c) {
    std::printf("ratio %s %.4f %.4f %.3f\n", c.name.c_str(), c.engineMs, c.bareMs, c.ratio());
    std::fflush(stdout);
}
