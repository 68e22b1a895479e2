/*
 * Draws the same picture through the engine and with SFML alone and times one against the other; a
 * further comparison casts one light's rays through the engine and directly through Box2D. Scenes,
 * vertices and fans are prepared before timing, and interleaved then receives one function per
 * side. Both sides work from the same placements, or from fans copied out of the engine's lights,
 * so that the drawing is what differs. For the two drawing comparisons, each side then draws one
 * more frame, which is read back and compared pixel by pixel.
 */
#include "FrameCompare.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/LightNode.h"
#include "engine/nodes/LightPointQuery.h"
#include "engine/nodes/LightingPass.h"
#include "engine/nodes/SharedTexture.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/NodeFactory.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Window/Context.hpp>
#include <box2d/box2d.h>
#include <cmath>
#include <json/value.h>
#include <memory>
#include <vector>

using namespace zeph;

void finishDrawing() {
    using Finish = void (*)();
    // Looked up through SFML on the first call and kept for later ones. When the lookup gives
    // null, the function returns without waiting, and a timing around it covers only the handing
    // over of commands.
    static const auto finish = reinterpret_cast<Finish>(sf::Context::getFunction("glFinish"));
    if (finish != nullptr) {
        finish();
    }
}

namespace {

// Reads back what was last drawn into the window. The callers do this before any display call,
// while the frame is still in the buffer it was drawn to.
sf::Image windowPixels(sf::RenderWindow& window) {
    sf::Texture copy;
    copy.create(window.getSize().x, window.getSize().y);
    copy.update(window);
    return copy.copyToImage();
}

bool samePixels(const sf::Image& a, const sf::Image& b) {
    // This has to come first: the comparison below reads as many bytes from b as a has, so a
    // smaller b would be read past its end.
    if (a.getSize() != b.getSize()) {
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(a.getSize().x) * a.getSize().y * 4;
    return std::equal(a.getPixelsPtr(), a.getPixelsPtr() + bytes, b.getPixelsPtr());
}

// A 32 x 32 picture with a pattern, so that misplaced texture coordinates show.
sf::Image patternImage() {
    sf::Image image;
    image.create(32, 32);
    for (unsigned y = 0; y < 32; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            // Red follows x, green follows y and blue mixes both. The largest value is 31 * 8 =
            // 248, so no channel overflows its byte.
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 8), static_cast<sf::Uint8>(y * 8),
                                     static_cast<sf::Uint8>((x ^ y) * 8), 255));
        }
    }
    return image;
}

struct SpritePlacement {
    sf::Vector2f position;
    float rotation;
};

// A linear congruential generator with a fixed seed gives the same list every run, and unsigned
// overflow simply wraps. Rotations are multiples of 15 degrees, from 0 to 345.
std::vector<SpritePlacement> placements(int count) {
    std::vector<SpritePlacement> result;
    unsigned state = 12345;
    auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the range is applied.
        return (state >> 8) % range;
    };
    for (int i = 0; i < count; ++i) {
        result.push_back(
            {sf::Vector2f(static_cast<float>(next(1000)), static_cast<float>(next(560))),
             static_cast<float>(next(24) * 15)});
    }
    return result;
}

} // namespace

Comparison compareSprites(Application& application, int count, bool quick) {
    sf::RenderWindow& window = application.window;
    // The engine's sprites share the picture as the texture cache would hand it out (its
    // graphics texture is made at the first draw); the bare side draws a texture of its own.
    const sf::Image image = patternImage();
    // Declared before the world, so it is destroyed after it and outlives the sprites that are
    // given its address.
    SharedTexture shared(image);
    sf::Texture texture;
    texture.loadFromImage(image);
    const std::vector<SpritePlacement> placed = placements(count);

    World world(nullptr);
    for (const SpritePlacement& p : placed) {
        auto* sprite = new SpriteNode(&world);
        sprite->setTexture(&shared);
        sprite->setSize(32, 32);
        sprite->setPosition(p.position);
        sprite->setRotation(p.rotation);
        world.addChild(sprite);
    }

    // The corners are transformed here, outside the timed part, so that a bare frame is a single
    // draw call for all sprites.
    sf::VertexArray quads(sf::Triangles);
    for (const SpritePlacement& p : placed) {
        sf::Transformable transformable;
        transformable.setPosition(p.position);
        transformable.setRotation(p.rotation);
        sf::Transform transform;
        transform *= transformable.getTransform();
        const sf::Vector2f corners[4] = {{0, 0}, {0, 32}, {32, 0}, {32, 32}};
        // Two triangles, 0-1-2 and 2-1-3, share the edge between corners 1 and 2. A corner also
        // serves as its texture coordinate, since quad and picture are both 32 pixels wide: for an
        // unrotated sprite at (100, 50), corner 3 lands at (132, 82) and reads the picture at (32,
        // 32).
        for (int index : {0, 1, 2, 2, 1, 3}) {
            quads.append(sf::Vertex(transform.transformPoint(corners[index]), corners[index]));
        }
    }

    auto engineFrame = [&] {
        window.clear(sf::Color::Black);
        world.draw(window, sf::RenderStates::Default, 0.f);
        finishDrawing();
    };
    auto bareFrame = [&] {
        window.clear(sf::Color::Black);
        window.draw(quads, sf::RenderStates(&texture));
        finishDrawing();
    };
    Comparison result = interleaved("frame-sprites-" + std::to_string(count), quick ? 20 : 60,
                                    engineFrame, bareFrame);
    // Both sides draw into the same window, so the engine's pixels must be copied out before
    // bareFrame clears them.
    engineFrame();
    const sf::Image engineImage = windowPixels(window);
    bareFrame();
    result.identical = samePixels(engineImage, windowPixels(window));
    result.bareDescription = "one sf::VertexArray of the same quads";
    return result;
}

namespace {

// A world in `application`'s window with `lights` lights of radius 200 spread over it and a
// few boxes that cast shadows.
std::unique_ptr<World> litWorld(Application& application, int lights) {
    auto world = std::make_unique<World>(&application);
    Json::Value settings(Json::objectValue);
    settings["light"]["ambient"][0] = 60;
    settings["light"]["ambient"][1] = 60;
    settings["light"]["ambient"][2] = 80;
    world->load(settings);
    for (int i = 0; i < 12; ++i) {
        Json::Value box(Json::objectValue);
        // Twelve boxes in one row, with x running from 100 to 980.
        box["position"][0] = 100 + i * 80;
        box["position"][1] = 300;
        box["opaque"] = false;
        box["body"]["type"] = "static";
        box["body"]["shapes"][0]["type"] = "box";
        box["body"]["shapes"][0]["width"] = 40;
        box["body"]["shapes"][0]["height"] = 40;
        if (Node* node = createNode(world.get(), box)) {
            world->addChild(node);
        }
    }
    for (int i = 0; i < lights; ++i) {
        Json::Value light(Json::objectValue);
        light["type"] = "light";
        light["radius"] = 200;
        // Eight lights to a row, 128 pixels apart, with rows 288 apart: light 9 stands at (192,
        // 432).
        light["position"][0] = 64 + (i % 8) * 128;
        light["position"][1] = 144 + (i / 8) * 288;
        light["color"][0] = 255;
        light["color"][1] = 200 + (i % 4) * 10;
        light["color"][2] = 160;
        light["color"][3] = 255;
        if (Node* node = createNode(world.get(), light)) {
            world->addChild(node);
        }
    }
    // One tick, so that the lights have cast their rays before compareLights copies their fans.
    world->update(Application::step);
    return world;
}

// The lighting pass written directly in SFML: the same map, fans, blur program and composite.
class BareLighting {
public:
    explicit BareLighting(sf::Vector2u size) {
        map.create(size.x, size.y);
        blurred.create(size.x, size.y);
        shader.loadFromFile(LightingPass::vertexShaderFile, LightingPass::fragmentShaderFile);
    }

    // Light adds up on top of the ambient colour, is blurred vertically and then horizontally, and
    // is finally multiplied onto what target already shows. The target must therefore hold the
    // scene before this is called.
    void draw(sf::RenderTarget& target, const std::vector<std::vector<sf::Vertex>>& fans,
              const std::vector<sf::Vector2f>& centres, sf::Color ambient) {
        map.clear(ambient);
        for (std::size_t i = 0; i < fans.size(); ++i) {
            sf::RenderStates additive(sf::BlendAdd);
            // Fan vertices are relative to their light's centre, so the move to its place in the
            // map happens here.
            additive.transform.translate(centres[i]);
            map.draw(fans[i].data(), fans[i].size(), sf::TriangleFan, additive);
        }
        // A render texture must be finished with display before its texture is read, as the first
        // blur pass does next.
        map.display();
        const sf::Vector2u size = map.getSize();
        // The offset is two pixels as a share of the texture's size: on a map 800 pixels high it
        // is 2 / 800 = 0.0025.
        pass(map, blurred, {0.f, 2.f / static_cast<float>(size.y)});
        // The second pass writes back into map, so two textures are enough and the final result
        // ends where the composite reads it.
        pass(blurred, map, {2.f / static_cast<float>(size.x), 0.f});
        sf::Sprite light(map.getTexture());
        target.draw(light, sf::RenderStates(sf::BlendMultiply));
    }

private:
    void pass(sf::RenderTexture& from, sf::RenderTexture& to, sf::Vector2f offset) {
        shader.setUniform("offsetFactor", offset);
        shader.setUniform("source", from.getTexture());
        const sf::Vector2f size(to.getSize());
        // Texture coordinates run from 0 to 1, not in pixels. The top edge is paired with 1 and
        // the bottom with 0, because SFML keeps a render texture upside down and only its own
        // textured drawing corrects for that.
        const sf::Vertex quad[4] = {sf::Vertex({0, 0}, {0, 1}), sf::Vertex({size.x, 0}, {1, 1}),
                                    sf::Vertex({0, size.y}, {0, 0}),
                                    sf::Vertex({size.x, size.y}, {1, 0})};
        // Without blending, the quad replaces whatever the destination held, so neither texture
        // needs clearing between passes.
        to.draw(quad, 4, sf::TriangleStrip,
                sf::RenderStates(sf::BlendNone, sf::Transform::Identity, nullptr, &shader));
        to.display();
    }

    sf::RenderTexture map;
    sf::RenderTexture blurred;
    sf::Shader shader;
};

// Looks at direct children only; that is enough for litWorld, which adds its lights straight to
// the world.
std::vector<LightNode*> lightsOf(World& world) {
    std::vector<LightNode*> lights;
    for (Node* child : world.children) {
        if (auto* light = dynamic_cast<LightNode*>(child)) {
            lights.push_back(light);
        }
    }
    return lights;
}

} // namespace

Comparison compareLights(Application& application, int count, bool quick) {
    sf::RenderWindow& window = application.window;
    std::unique_ptr<World> world = litWorld(application, count);
    std::vector<std::vector<sf::Vertex>> fans;
    std::vector<sf::Vector2f> centres;
    for (LightNode* light : lightsOf(*world)) {
        // Only the used front of the vertex buffer is copied: the centre and one rim point per
        // segment. The copy is made once, so ray casting is in neither side's time.
        fans.emplace_back(light->fanVertices.begin(),
                          light->fanVertices.begin() + light->segmentCount + 1);
        centres.push_back(light->getPosition());
    }
    window.setActive(true);
    BareLighting bare(window.getSize());
    const sf::Color background(200, 190, 170);

    auto engineFrame = [&] {
        window.clear(background);
        // Set before each draw so that the engine rebuilds its light map every frame, as the bare
        // side does.
        world->lighting->dirty = true;
        world->lighting->draw(window, sf::RenderStates::Default);
        finishDrawing();
    };
    auto bareFrame = [&] {
        window.clear(background);
        bare.draw(window, fans, centres, world->lighting->ambient);
        finishDrawing();
    };
    Comparison result =
        interleaved("lights-" + std::to_string(count), quick ? 16 : 50, engineFrame, bareFrame);
    engineFrame();
    const sf::Image engineImage = windowPixels(window);
    bareFrame();
    result.identical = samePixels(engineImage, windowPixels(window));
    result.bareDescription = "the same fans, blur passes and composite in plain SFML";
    return result;
}

namespace {

// The rays of one light as LightNode casts them, written directly against Box2D.
class BareRays : public b2RayCastCallback {
public:
    // The returned fraction shortens the ray, so Box2D skips fixtures beyond it; it reports
    // fixtures in no fixed order. After a blocking hit at 0.6, one at 0.8 is dropped and one at
    // 0.4 becomes the nearest. A fixture that lets light through returns the current value and
    // changes nothing.
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (blocksLight(*fixture) && fraction < nearest) {
            nearest = fraction;
        }
        return nearest;
    }

    // Needs at least two segments, because the angle step divides by segments - 1, and a fan of at
    // least segments + 1 vertices. Slot 0 is not written: it stays the centre.
    void cast(b2World& physics, sf::Vector2f position, float radius, std::uint32_t segments,
              float scale, std::vector<sf::Vertex>& fan) {
        const b2Vec2 start(position.x / scale, position.y / scale);
        // One less than the ray count, so that the last ray repeats the first and closes the fan:
        // five segments give 0, 90, 180, 270 and 360 degrees.
        const float steps = static_cast<float>(segments - 1);
        for (std::uint32_t k = 0; k < segments; ++k) {
            const float theta = static_cast<float>(k) * 6.2831855f / steps;
            sf::Vector2f rim(std::cos(theta) * radius, std::sin(theta) * radius);
            // Must be reset for each ray, or a hit on the previous one would cut this one short.
            nearest = 1;
            physics.RayCast(this, start,
                            b2Vec2((position.x + rim.x) / scale, (position.y + rim.y) / scale));
            // The fraction applies equally in pixels and metres, so the rim point is scaled
            // without converting back: radius 200 with a hit at 0.25 gives a point 50 pixels from
            // the centre.
            fan[k + 1] = sf::Vertex(rim * nearest, sf::Color::Black);
        }
    }

    float nearest = 1;
};

} // namespace

Comparison compareRayCast(Application& application, bool quick) {
    std::unique_ptr<World> world = litWorld(application, 1);
    LightNode* light = lightsOf(*world).front();
    BareRays bare;
    // Allocated once, outside the timed function, and as large as the engine's own buffer.
    std::vector<sf::Vertex> fan(light->fanVertices.size());
    // The engine side calls updateSelf on the light alone, which keeps the rest of the world's
    // tick out of the measurement.
    Comparison result = interleaved(
        "raycast-per-light", quick ? 200 : 1000, [&] { light->updateSelf(Application::step); },
        [&] {
            bare.cast(*world->physics, light->getPosition(), light->radius, light->segmentCount,
                      world->pixelToMeter, fan);
        });
    result.bareDescription = "b2World::RayCast over the same rays";
    return result;
}
