#include "engine/scene/PhysicsRead.h"
#include "engine/scene/Units.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace zeph {
namespace {

// The fallback of an angle is already in radians: it is used as it is however the key fails,
// never converted from degrees a second time.
TEST(PhysicsRead, AnglesFallBackToTheirRadiansUnconverted) {
    const float fallback = degreesToRadians(360.f);
    const struct {
        const char* object;
        float radians;
        const char* message;
    } cases[] = {
        {R"({})", fallback, ""},
        {R"({"spread": 90})", degreesToRadians(90.f), ""},
        {R"({"spread": "wide"})", fallback, "Key 'spread' should be a number, using the default\n"},
        {R"({"spread": true})", fallback, "Key 'spread' should be a number, using the default\n"},
        {R"({"spread": null})", fallback, "Key 'spread' should be a number, using the default\n"},
        {R"({"spread": 1e300})", fallback,
         "Key 'spread' should be a finite number, using the default\n"},
    };
    for (const auto& c : cases) {
        StderrCapture capture;
        EXPECT_EQ(physicsread::readAngle(parseJson(c.object), "spread", fallback), c.radians)
            << c.object;
        EXPECT_EQ(capture.text(), c.message) << c.object;
    }
}

// Plain numbers keep their fallback the same way.
TEST(PhysicsRead, NumbersFallBackUnchanged) {
    const struct {
        const char* object;
        float value;
        const char* message;
    } cases[] = {
        {R"({"rate": 4})", 4.f, ""},
        {R"({"rate": "x"})", 2.5f, "Key 'rate' should be a number, using the default\n"},
        {R"({"rate": -1})", 2.5f,
         "Key 'rate' should be a number of at least 0, using the default\n"},
    };
    for (const auto& c : cases) {
        StderrCapture capture;
        EXPECT_EQ(physicsread::readNumber(parseJson(c.object), "rate", 2.5f, 0.f), c.value)
            << c.object;
        EXPECT_EQ(capture.text(), c.message) << c.object;
    }
}

} // namespace
} // namespace zeph
