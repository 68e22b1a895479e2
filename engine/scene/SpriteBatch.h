#pragma once

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <vector>

namespace zeph {

// Quads drawn one after another with the same texture, blend mode and shader, collected into
// one draw call. Each quad arrives with its own transform, which is applied to its corners here
// exactly as the render target applies it to a small draw, so the pixels do not change; the
// quads keep their order. Anything else drawn in between must be preceded by flush().
// Render thread only.
class SpriteBatch {
public:
    // Adds a quad given as a four-corner triangle strip (top-left, bottom-left, top-right,
    // bottom-right), drawn with `states`. Flushes first when the texture, blend mode or shader
    // differ from the pending quads'.
    void add(sf::RenderTarget& target, const sf::RenderStates& states, const sf::Vertex* quad);
    // Draws the pending quads, if any.
    void flush(sf::RenderTarget& target);

private:
    std::vector<sf::Vertex> vertices;
    const sf::Texture* texture = nullptr;
    const sf::Shader* shader = nullptr;
    sf::BlendMode blendMode;
};

} // namespace zeph
