#pragma once

#include "engine/scene/Node.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <box2d/b2_world_callbacks.h>
#include <cstdint>
#include <vector>

namespace zeph {

class LightingPass;

// A point light or a cone of light that physics bodies stop. Every tick it casts one ray per rim
// vertex from its position and builds a triangle fan whose rim lies where each ray ends: at the
// radius, or at the first fixture that blocks light (see blocksLight). The fan runs from the
// light's colour at the centre to black at the rim. The light draws nothing into the scene; its
// World's lighting pass adds the fan into the light map through drawLight.
//
// Description: "color" ([r, g, b, a] or one number n for (n, n, n, n)), "radius" (pixels),
// "angle" (degrees, direction of the first ray), "openingAngle" (degrees, at most 360).
//
// Threads: updateSelf (logic thread) and drawLight (render thread) each hold transformMutex for
// their whole run. The light is in its pass's list from construction to destruction; the list is
// changed under the pass's lightsMutex, which is never taken while transformMutex is held.
class LightNode : public Node, public b2RayCastCallback {
public:
    // A light in `world`; load reads its description. Logic thread.
    explicit LightNode(World* world);
    ~LightNode() override;

    bool load(Json::Value& json) override;
    void updateSelf(sf::Time dt) override;
    // Adds the fan to `target` (the light map) in the window's view coordinates.
    virtual void drawLight(sf::RenderTarget& target, sf::RenderStates states);

    // Ray-cast callback: keeps the nearest blocking hit in `rayFraction` and clips the ray there.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override;

    // Rim vertices for a radius in pixels and an opening angle in radians: about one per 20
    // pixels of arc, truncated; 0 when the product is negative, capped at maxSegmentCount.
    static std::uint32_t segmentCountFor(float radius, float openingAngle);
    // Enough for a full circle of radius 13 000 pixels.
    static constexpr std::uint32_t maxSegmentCount = 4096;
    // Reach of a light whose description gives none, or an unusable one, in pixels.
    static constexpr float defaultRadius = 200.f;

    // Colour at the centre. Set by load (logic thread).
    sf::Color color = sf::Color::White;
    // Reach of the light, pixels. Set by load.
    float radius = defaultRadius;
    // The fan, relative to the light's position in pixels: element 0 is the centre, elements
    // 1 to segmentCount the rim. Written by updateSelf (logic thread) under transformMutex.
    std::vector<sf::Vertex> fanVertices = std::vector<sf::Vertex>(258);
    // Number of rim vertices cast and drawn; below 2 the light casts and draws nothing. Set by
    // load.
    std::uint32_t segmentCount = 256;
    // Off screen, or centred inside a blocking fixture: drawLight draws nothing. Written by
    // updateSelf under transformMutex.
    bool hidden = false;
    // Set by the first updateSelf, under transformMutex. The light is in the pass from its
    // construction, while load and attaching it to the tree still write its fan, parent and
    // world on the logic thread; until its first update drawLight leaves it alone. Its fan sits
    // wholly at its centre until then, so nothing visible is skipped.
    bool updatedOnce = false;
    // Fraction of the ray in progress up to the nearest blocking hit (logic thread only).
    float rayFraction = 1;
    // Direction of the first ray, radians. Set by load.
    float angle = 0;
    // Angular width of the fan, radians, at most 2 pi. Set by load.
    float openingAngle = 6.2831855f;

private:
    void readColor(const Json::Value& json);
    void resizeFan();
    // Keeps the light in the lighting pass of the world it is in now.
    void followWorld();
    bool parentRendered() const;
    // Whether the light's reach around `position` comes out finite in metres; a light out of
    // reach is hidden.
    bool reachable(sf::Vector2f position) const;
    bool inView(sf::Vector2f position) const;
    bool insideBlockingFixture(sf::Vector2f position);
    void castRays(sf::Vector2f position);
    // The light's position for drawing, from the staged body positions rather than the bodies,
    // which the logic thread may be stepping.
    // Lock order: the one exception to taking locks from the root downwards. Called by
    // drawLight, which holds this light's transformMutex, it takes the parent's transformMutex
    // (child before parent) to read the parent's staged body position. This cannot deadlock
    // as long as no code holds a node's transformMutex while it takes the transformMutex of a
    // light below it.
    sf::Vector2f drawPosition();

    // The pass the light is registered with (its world's), or null without a world.
    LightingPass* pass = nullptr;
};

} // namespace zeph
