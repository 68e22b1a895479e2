/*
 * Advances a frame index by accumulated rendering time, and currentFrame turns that index into a
 * rectangle.
 */
#include "engine/nodes/Animation.h"

namespace zeph {

void Animation::step(float frameTime) {
    elapsed += frameTime;
    if (!(elapsed > speed)) {
        return;
    }
    ++frame;
    if (frame < frames.size()) {
        elapsed = 0;
    } else if (loop) {
        frame = 0;
        elapsed = 0;
    } else {
        // `elapsed` stays above `speed` here, so later steps call onFinished again until restart.
        frame = frames.empty() ? 0 : static_cast<unsigned>(frames.size() - 1);
        if (onFinished) {
            onFinished();
        }
    }
}

const sf::IntRect* Animation::currentFrame() const {
    return frame < frames.size() ? &frames[frame] : nullptr;
}

void Animation::restart() {
    frame = 0;
    elapsed = 0;
}

} // namespace zeph
