#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <functional>
#include <vector>

namespace zeph {

// A frame animation of a sprite: texture rectangles shown in turn, each for `speed` seconds of
// rendering time. Stepped by the sprite while it draws.
class Animation {
public:
    // Advances by one rendered frame of `frameTime` seconds: at most one frame step, and the
    // time beyond `speed` is dropped. A non-looping animation that runs past its last frame
    // stays on it and calls `onFinished`.
    void step(float frameTime);
    // True once a non-looping animation has run past its last frame and is still over time.
    bool overrun() const { return elapsed > speed; }
    // The rectangle of the current frame, or null when the animation has no frames.
    const sf::IntRect* currentFrame() const;
    // Back to the first frame with no time spent on it.
    void restart();

    // The texture rectangles shown in turn.
    std::vector<sf::IntRect> frames;
    // Whether the animation starts again after its last frame.
    bool loop = false;
    // Seconds each frame stays on screen.
    float speed = 0;
    // Seconds spent on the current frame.
    float elapsed = 0;
    // Index of the current frame in `frames`.
    unsigned frame = 0;
    // Called when a non-looping animation runs past its last frame.
    std::function<void()> onFinished = [] {};
};

} // namespace zeph
