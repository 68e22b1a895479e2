/*
 * Pins what a UniformRandom draws: one std::ranlux48 output per draw, scaled onto a range that
 * holds its minimum but not its maximum.
 */
#include "engine/core/UniformRandom.h"

#include <gtest/gtest.h>

#include <random>

using namespace zeph;

TEST(UniformRandomTest, OneDrawIsOneGeneratorOutputScaledOnto48Bits) {
    std::ranlux48 reference(7);
    UniformRandom source(10.0, 30.0, 7);
    for (int i = 0; i < 50; ++i) {
        const double g = static_cast<double>(reference());
        // The divisor is 2^48, one above the largest output: g = 2^47 gives 10 + 20 * 0.5 = 20,
        // and 30 is never reached.
        EXPECT_DOUBLE_EQ(source.next(), 10.0 + 20.0 * (g / 281474976710656.0));
    }
}

TEST(UniformRandomTest, DrawsStayInsideTheHalfOpenRange) {
    UniformRandom source(45.0, 135.0, 12345);
    for (int i = 0; i < 10000; ++i) {
        const double value = source.next();
        ASSERT_GE(value, 45.0);
        ASSERT_LT(value, 135.0);
    }
}

TEST(UniformRandomTest, SeedSourceIsAskedOncePerSource) {
    int asked = 0;
    SeedSource seeds = [&asked] {
        ++asked;
        return std::uint_fast64_t{99};
    };
    UniformRandom first(0.0, 1.0, seeds);
    UniformRandom second(0.0, 1.0, seeds);
    EXPECT_EQ(asked, 2);
    // Both sources were seeded with 99, so their first draws agree.
    EXPECT_EQ(first.next(), second.next());
}

TEST(UniformRandomTest, EmptyRangeAlwaysGivesItsMinimum) {
    UniformRandom source(5.0, 5.0);
    EXPECT_EQ(source.next(), 5.0);
}
