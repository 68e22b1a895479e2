#include "engine/scene/Units.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace zeph;

namespace {

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct UnitsCase {
    float x;
    float y;
    float pixelToMeter;
};

// Points and scales whose quotients and products round: each coordinate of a point must come
// out exactly as the length conversion gives it, so that bodies, lights and particles agree.
const UnitsCase kCases[] = {
    {0.f, 0.f, kDefaultPixelToMeter},
    {1.f, -1.f, kDefaultPixelToMeter},
    {0.1f, 512.3f, kDefaultPixelToMeter},
    {-333.3f, 7.7f, 3.f},
    {1e-30f, 3e37f, 0.01f},
    {123.456f, -0.001f, 37.5f},
};

TEST(UnitsTest, PointConversionsMatchTheLengthConversionsBitForBit) {
    for (const UnitsCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at " << c.pixelToMeter);
        const b2Vec2 metres = pixelsToMetres(sf::Vector2f(c.x, c.y), c.pixelToMeter);
        EXPECT_TRUE(sameBits(metres.x, c.x / c.pixelToMeter));
        EXPECT_TRUE(sameBits(metres.y, c.y / c.pixelToMeter));
        const sf::Vector2f pixels = metresToPixels(b2Vec2(c.x, c.y), c.pixelToMeter);
        EXPECT_TRUE(sameBits(pixels.x, c.x * c.pixelToMeter));
        EXPECT_TRUE(sameBits(pixels.y, c.y * c.pixelToMeter));
    }
}

TEST(UnitsTest, PointConversionsCarryInfinityThrough) {
    // Callers check the result for finiteness; the conversion itself neither clamps nor hides.
    const b2Vec2 metres = pixelsToMetres(sf::Vector2f(3e38f, 1.f), 1e-3f);
    EXPECT_EQ(metres.x, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(metres.y, 1000.f);
}

} // namespace
