/*
 * Draws Box2D's debug shapes into an off-screen layer, then blends that layer over a render
 * target. The shapes arrive in metres and are scaled to pixels by the world's pixelToMeter.
 * createLayer must have succeeded before a shape is drawn, because the shape methods use `layer`
 * directly; draw does nothing without one.
 */
#include "engine/nodes/DebugDraw.h"

#include "engine/core/World.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/Units.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <ostream>

namespace zeph {

namespace {
// SFML grows a positive thickness outwards, so the line lies outside the shape's true edge.
constexpr float outlineThickness = 5;
constexpr std::size_t circlePoints = 30;

// Expects 0 to 1 and cuts off the fraction: 0.5 gives 127.
sf::Uint8 toChannel(float value) {
    return static_cast<sf::Uint8>(value * 255);
}
} // namespace

DebugDraw::DebugDraw(World* world) : world(world) {
    // Only a world shown in a window has a layer to draw (a headless one has no graphics).
    if (world != nullptr && world->window() != nullptr) {
        layerSize = world->sceneSize();
    }
}

bool DebugDraw::createLayer() {
    if (layerTried) {
        return layerCreated;
    }
    // Set before the attempt, so a failure is remembered: later calls return false without trying
    // or reporting again.
    layerTried = true;
    // Without a size, as in a headless world, this fails without a message.
    if (layerSize.x == 0 || layerSize.y == 0) {
        return false;
    }
    layer = std::make_unique<sf::RenderTexture>();
    layerCreated = layer->create(layerSize.x, layerSize.y);
    if (!layerCreated) {
        layer.reset();
        diagnostics() << "Physics debug layer of " << layerSize.x << "x" << layerSize.y
                      << " pixels could not be created; debug drawing is off" << std::endl;
        return false;
    }
    // An OpenGL context can be current on only one thread at a time; releasing it lets another
    // thread draw to the layer.
    layer->setActive(false);
    return true;
}

DebugDraw::~DebugDraw() = default;

sf::Color DebugDraw::toColor(const b2Color& color) {
    return sf::Color(toChannel(color.r), toChannel(color.g), toChannel(color.b), 255);
}

sf::Vector2f DebugDraw::toPixels(const b2Vec2& point) const {
    return metresToPixels(point, world->pixelToMeter);
}

void DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    sf::ConvexShape shape(static_cast<std::size_t>(vertexCount));
    for (int32 i = 0; i < vertexCount; ++i) {
        shape.setPoint(static_cast<std::size_t>(i), toPixels(vertices[i]));
    }
    shape.setFillColor(sf::Color::Transparent);
    shape.setOutlineThickness(outlineThickness);
    shape.setOutlineColor(toColor(color));
    layer->draw(shape);
}

void DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    sf::ConvexShape shape(static_cast<std::size_t>(vertexCount));
    for (int32 i = 0; i < vertexCount; ++i) {
        shape.setPoint(static_cast<std::size_t>(i), toPixels(vertices[i]));
    }
    shape.setFillColor(toColor(color));
    layer->draw(shape);
}

void DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    // With 50 pixels to the metre, a radius of 0.5 becomes 25 pixels.
    const float pixels = radius * world->pixelToMeter;
    sf::CircleShape shape(pixels, circlePoints);
    // A CircleShape is positioned by the corner of its bounding box, so it is moved back by the
    // radius to centre it.
    shape.setPosition(toPixels(center) - sf::Vector2f(pixels, pixels));
    shape.setFillColor(sf::Color::Transparent);
    shape.setOutlineThickness(outlineThickness);
    shape.setOutlineColor(toColor(color));
    layer->draw(shape);
}

// The axis is ignored, so the circle does not show the body's rotation.
void DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2&,
                                const b2Color& color) {
    const float pixels = radius * world->pixelToMeter;
    sf::CircleShape shape(pixels, circlePoints);
    // Moving the origin to the middle lets the position be the centre itself.
    shape.setOrigin(pixels, pixels);
    shape.setPosition(toPixels(center));
    shape.setFillColor(toColor(color));
    layer->draw(shape);
}

void DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    const sf::Color shade = toColor(color);
    segmentVertices[0] = sf::Vertex(toPixels(p1), shade);
    segmentVertices[1] = sf::Vertex(toPixels(p2), shade);
    layer->draw(segmentVertices, 2, sf::Lines);
}

// Body axes are not drawn, but b2Draw declares this pure virtual, so it has to exist.
void DebugDraw::DrawTransform(const b2Transform&) {}

// `size` is already in pixels and is not scaled: 10 gives a dot 10 pixels wide.
void DebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    const float half = size / 2;
    sf::CircleShape dot(half, 8);
    dot.setOrigin(half, half);
    dot.setPosition(toPixels(p));
    dot.setFillColor(toColor(color));
    layer->draw(dot);
}

void DebugDraw::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (!layer) {
        return;
    }
    const sf::Sprite shown(layer->getTexture());
    // Puts the layer's corner at the view's top left, so the layer follows the view.
    states.transform.translate(world->viewTopLeft(target));
    // Adding colours leaves the scene visible wherever the layer is black or transparent.
    states.blendMode = sf::BlendAdd;
    target.draw(shown, states);
}

} // namespace zeph
