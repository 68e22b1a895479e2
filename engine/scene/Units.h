#pragma once

namespace zeph {

// Conversions between node space (pixels, degrees) and physics space (metres, radians).
// Each is done in single precision, in the order written, so results match bit for bit
// wherever they are used.

// Pixels per metre of a World that sets none.
constexpr float kDefaultPixelToMeter = 80.f;

// Degrees to radians: times 3.1415927, then times 0.0055555557.
constexpr float degreesToRadians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}
// Radians to degrees: times 180, then times 0.31830987.
constexpr float radiansToDegrees(float radians) {
    return radians * 180.f * 0.31830987f;
}

// A length in pixels in metres, for a World of `pixelToMeter` pixels per metre.
constexpr float pixelsToMetres(float pixels, float pixelToMeter) {
    return pixels / pixelToMeter;
}
// A length in metres in pixels, for a World of `pixelToMeter` pixels per metre.
constexpr float metresToPixels(float metres, float pixelToMeter) {
    return metres * pixelToMeter;
}

} // namespace zeph
