#pragma once

#include "engine/scene/Node.h"

#include <atomic>

namespace zeph {

// A node that counts the frames in which it was drawn (render thread), so that a two-thread
// test can wait until the scene around it has been drawn often enough.
class FrameCounter : public Node {
public:
    using Node::Node;
    void drawSelf(sf::RenderTarget&, sf::RenderStates, float) override { ++frames; }
    std::atomic<int> frames{0};
};

} // namespace zeph
