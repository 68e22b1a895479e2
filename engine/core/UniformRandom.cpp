/*
 * Scales generator draws linearly into a range; an empty seed source falls back to the random
 * device.
 */
#include "engine/core/UniformRandom.h"

namespace zeph {

std::uint_fast64_t seedFromRandomDevice() {
    std::random_device device;
    return device();
}

UniformRandom::UniformRandom(double min, double max, std::uint_fast64_t seed)
    : min(min), max(max), generator(seed) {}

UniformRandom::UniformRandom(double min, double max, const SeedSource& seeds)
    : UniformRandom(min, max, seeds ? seeds() : seedFromRandomDevice()) {}

double UniformRandom::next() {
    constexpr double kTwoTo48 = 281474976710656.0;
    // With min 2 and max 6, a draw of 2^47 gives 2 + 4 * 0.5 = 4.
    return min + (max - min) * (static_cast<double>(generator()) / kTwoTo48);
}

} // namespace zeph
