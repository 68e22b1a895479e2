#pragma once

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "support/FrameCounter.h"

#include <functional>
#include <utility>

namespace zeph {

// For the two-thread tests that change a scene on every tick while the render thread draws it:
// an application that calls `churn` with each tick's number (from 1) and stops once more than
// `minimumTicks` ticks have run under more than kFramesWanted frames, or after kTickLimit
// ticks, which means the render thread drew too few frames.
class ChurnApplication : public Application {
public:
    static constexpr int kTickLimit = 3000;
    static constexpr int kFramesWanted = 30;

    ChurnApplication(int minimumTicks, std::function<void(int tick)> churn)
        : minimumTicks(minimumTicks), churn(std::move(churn)) {}

    // Runs with `scene` (which the caller keeps owning) as the root and counts the frames it is
    // drawn in; true when enough frames were drawn before the tick limit.
    bool churnWhileDrawing(World* scene) {
        counter = new FrameCounter(scene);
        scene->addChild(counter);
        root = scene;
        run();
        return ticks <= kTickLimit;
    }

    void onTick() override {
        ++ticks;
        churn(ticks);
        if ((ticks > minimumTicks && counter->frames > kFramesWanted) || ticks > kTickLimit) {
            running = false;
        }
    }

    int ticks = 0;

private:
    int minimumTicks;
    std::function<void(int tick)> churn;
    FrameCounter* counter = nullptr;
};

} // namespace zeph
