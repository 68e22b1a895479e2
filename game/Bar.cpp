#include "game/Bar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace zeph::game {

namespace {

// `value` truncated towards zero; NaN gives 0 and values beyond int's range its bounds, so that
// any size read from a description converts safely.
int truncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lowest, highest));
}

float clampFill(float fraction) {
    const float capped = std::min(fraction, 1.f);
    return capped > 0 ? capped : 0.f;
}

} // namespace

Bar::Bar(World* world) : SpriteNode(world) {}

Bar::~Bar() = default;

void Bar::setFill(float fraction) {
    const float fill = clampFill(fraction);
    auto* full = dynamic_cast<SpriteNode*>(findChild("full"));
    if (full == nullptr) {
        return;
    }
    int steps = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        steps = textureRect.width;
    }
    // Without texture pixels to count the steps from, every pixel of the bar is one step.
    int step = steps != 0 ? truncateToInt(size.x / static_cast<float>(steps)) : 1;
    if (step == 0) {
        step = 1;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(full->transformMutex);
        full->textureRect.width = truncateToInt(static_cast<float>(steps) * fill);
    }
    full->setFlipped(false);
    const int wholeSteps = truncateToInt(size.x * fill / static_cast<float>(step));
    full->setSize(static_cast<float>(wholeSteps) * static_cast<float>(step), size.y);
}

} // namespace zeph::game
