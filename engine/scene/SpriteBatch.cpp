/*
 * Collects quads as plain triangles until the state changes or the owner flushes. What is still
 * pending at the end is drawn only by a last flush().
 */
#include "engine/scene/SpriteBatch.h"

namespace zeph {

void SpriteBatch::add(sf::RenderTarget& target, const sf::RenderStates& states,
                      const sf::Vertex* quad) {
    if (!vertices.empty() &&
        (states.texture != texture || states.shader != shader || states.blendMode != blendMode)) {
        flush(target);
    }
    // Stored only after the flush above, which draws the older quads with their own state.
    texture = states.texture;
    shader = states.shader;
    blendMode = states.blendMode;
    // The strip's two triangles, in the order the strip makes them.
    for (int index : {0, 1, 2, 2, 1, 3}) {
        sf::Vertex vertex = quad[index];
        vertex.position = states.transform.transformPoint(vertex.position);
        vertices.push_back(vertex);
    }
}

void SpriteBatch::flush(sf::RenderTarget& target) {
    if (vertices.empty()) {
        return;
    }
    // Identity, because add() already transformed each corner; a transform here would apply twice.
    const sf::RenderStates states(blendMode, sf::Transform::Identity, texture, shader);
    target.draw(vertices.data(), vertices.size(), sf::Triangles, states);
    vertices.clear();
}

} // namespace zeph
