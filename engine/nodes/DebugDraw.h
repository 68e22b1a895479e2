#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <box2d/b2_draw.h>
#include <memory>

namespace zeph {

class World;

// Draws the physics world's fixtures, in pixels and in the colours the physics library picks,
// into an off-screen layer the size of the window; drawn as a whole, the layer is added onto the
// scene at the view's top-left. The layer's own view is the default one: a point (x, y) in metres
// lands on layer pixel (x, y) x pixelToMeter.
//
// Threads: the World redraws the layer on the logic thread and composites it on the render
// thread, both under its debugMutex.
class DebugDraw : public b2Draw, public sf::Drawable {
public:
    // The layer takes the size `world`'s application window has now; a world without an
    // application gets no layer, and nothing is drawn.
    explicit DebugDraw(World* world);
    ~DebugDraw() override;

    // The outlines and shapes the physics library asks for, drawn into the layer in pixels.
    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    // A filled circle with its axis.
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    // A segment and a body's transform, as the other shapes.
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    // A dot of `size` pixels across: the physics library marks edge ends with it.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    // Makes the layer the first time it is called (logic thread, by the World's first redraw
    // with debug drawing on: a World that never shows it never pays for it); one line when it
    // cannot be made. Whether the layer exists.
    bool createLayer();

    // Adds the layer onto `target` at the window view's top-left.
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

    // Channels times 255, truncated; alpha 255.
    static sf::Color toColor(const b2Color& color);

    // The World the layer belongs to; not owned. Gives pixelToMeter and the window.
    World* world;
    // Size of the layer: the window's when the World was constructed; (0, 0) without a window.
    sf::Vector2u layerSize;
    // The off-screen layer, made by createLayer; null until then, so that a World that never
    // shows its debug layer holds no graphics resource. Drawn on the logic thread.
    std::unique_ptr<sf::RenderTexture> layer;
    // The two ends of a segment, reused for every segment.
    sf::Vertex segmentVertices[2];
    // The layer has been redrawn at least once. Set by the World under its debugMutex.
    bool layerReady = false;
    // createLayer has run; logic thread.
    bool layerTried = false;
    // The layer exists (there is a window, and creating it worked). Set by createLayer.
    bool layerCreated = false;

private:
    sf::Vector2f toPixels(const b2Vec2& point) const;
};

} // namespace zeph
