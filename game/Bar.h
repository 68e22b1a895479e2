#pragma once

#include "engine/nodes/SpriteNode.h"

namespace zeph::game {

// A gauge: the node's own sprite shows the empty bar, its direct child "full" (a sprite) the
// filled part. The width of the bar's own textureRect is its number of steps, so a bar drawn
// at a whole multiple of its texture's width fills in whole texture pixels.
class Bar : public SpriteNode {
public:
    explicit Bar(World* world);
    ~Bar() override;

    // Shows `fraction` (clamped to [0, 1], NaN as 0) of the bar: "full" shows that part of its
    // texture, drawn at a width that is a whole number of steps. Without a "full" sprite child
    // nothing is shown. A bar whose textureRect has no width (no texture) fills smoothly: one
    // pixel per step, an empty texture rectangle. Logic thread.
    void setFill(float fraction);
};

} // namespace zeph::game
