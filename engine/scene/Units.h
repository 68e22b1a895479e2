#pragma once

#include <SFML/System/Vector2.hpp>
#include <box2d/b2_math.h>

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

// A point or vector in pixels in metres, each coordinate as pixelsToMetres converts it.
inline b2Vec2 pixelsToMetres(sf::Vector2f pixels, float pixelToMeter) {
    return {pixelsToMetres(pixels.x, pixelToMeter), pixelsToMetres(pixels.y, pixelToMeter)};
}
// A point or vector in metres in pixels, each coordinate as metresToPixels converts it.
inline sf::Vector2f metresToPixels(const b2Vec2& metres, float pixelToMeter) {
    return {metresToPixels(metres.x, pixelToMeter), metresToPixels(metres.y, pixelToMeter)};
}

} // namespace zeph
