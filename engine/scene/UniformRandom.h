#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace zeph {

// Seeds for new random sources. The default reads the operating system's random device;
// tests hand in a fixed sequence so draws can be predicted.
using SeedSource = std::function<std::uint_fast64_t()>;

// Reads one value from std::random_device.
std::uint_fast64_t seedFromRandomDevice();

// A uniform real distribution over [min, max) on its own RANLUX-48 generator. Each draw uses
// exactly one 48-bit output g: min + (max - min) * g / 2^48, in double precision. (The standard
// library's uniform_real_distribution would take two outputs of a 48-bit engine for a double.)
class UniformRandom {
public:
    // Draws over [min, max) from a generator seeded with `seed`.
    UniformRandom(double min, double max, std::uint_fast64_t seed);
    // Seeded with one value from `seeds`, or from the random device when `seeds` is empty.
    UniformRandom(double min, double max, const SeedSource& seeds = {});

    // The next draw.
    double next();
    // The next draw, rounded to single precision.
    float nextFloat() { return static_cast<float>(next()); }

private:
    double min;
    double max;
    std::ranlux48 generator;
};

} // namespace zeph
