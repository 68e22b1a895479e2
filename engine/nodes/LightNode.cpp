#include "engine/nodes/LightNode.h"

#include "engine/core/World.h"
#include "engine/nodes/LightPointQuery.h"
#include "engine/nodes/LightingPass.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeOf.h"
#include "engine/scene/Units.h"

#include <SFML/Graphics/Rect.hpp>
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <cmath>
#include <json/value.h>
#include <ostream>

namespace zeph {

namespace {
constexpr float fullCircle = 6.2831855f;
// Rim vertices per pixel of arc.
constexpr float segmentsPerPixel = 0.05f;

// A finite number of at least 0 under `key`, else (reported) `fallback`.
float readNonNegative(const Json::Value& json, const char* key, float fallback) {
    const Json::Value* value = jsonread::member(json, key);
    if (value == nullptr) {
        return fallback;
    }
    const float number = jsonread::asFloat(*value, key, fallback);
    if (!std::isfinite(number) || number < 0) {
        jsonread::reportWrongType(key, "a finite number of at least 0");
        return fallback;
    }
    return number;
}

// The physics library aborts on a ray of zero or undefined length.
bool castable(const b2Vec2& from, const b2Vec2& to) {
    return from.IsValid() && to.IsValid() && (to - from).LengthSquared() > 0.f;
}

// The light's rays against the fixtures that block light, with every ray ending where
// b2World::RayCast would end it. Fixtures that let light through never clip a ray (the light
// answers their hits with the ray's current length, as it answers a miss), so they are left
// out: the blocking fixtures within the light's reach are found in one query for the whole
// fan, and each ray is tested against those alone. Where many fixtures block light, the rays
// walk the broad phase as b2World::RayCast does, passing over transparent fixtures before
// their shapes are tested.
class BlockingFixtures {
public:
    // `reach` holds every ray of the fan.
    BlockingFixtures(const b2World& physics, const b2AABB& reach)
        : broadPhase(physics.GetContactManager().m_broadPhase) {
        broadPhase.Query(this, reach);
        if (!crowded) {
            sift();
        }
    }

    // Reports the hits of the ray from `from` to `to` to `light` as b2World::RayCast does:
    // a returned 0 ends the ray, a positive value clips it.
    void cast(b2RayCastCallback& light, const b2Vec2& from, const b2Vec2& to) {
        b2RayCastInput input;
        input.p1 = from;
        input.p2 = to;
        input.maxFraction = 1.f;
        if (crowded) {
            WalkingRay ray{broadPhase, light};
            broadPhase.RayCast(&ray, input);
            return;
        }
        b2AABB segment = segmentBox(input);
        for (const Listed& entry : listed) {
            // The broad phase's own test: a fixture whose fat box misses the ray's remaining
            // segment cannot end the ray.
            if (!b2TestOverlap(entry.fatBox, segment)) {
                continue;
            }
            const float value = report(light, *entry.proxy, input);
            if (value == 0.f) {
                return;
            }
            if (value > 0.f) {
                input.maxFraction = value;
                segment = segmentBox(input);
            }
        }
    }

    // Called by the broad phase's query for each proxy within the reach. The light test goes
    // from the proxy to its fixture, the fixture's body and the body's node, each seldom in
    // the cache: proxies are tested in batches, for which all fixtures, then all bodies, then
    // all nodes are asked for before the first is tested.
    bool QueryCallback(int32 proxyId) {
        __builtin_prefetch(proxyOf(broadPhase, proxyId)->fixture);
        batch[batchSize++] = proxyId;
        return batchSize < batchCapacity || sift();
    }

private:
    static constexpr int32 batchCapacity = 16;

    // Lists the batch's fixtures that block light, in query order; false once crowded.
    bool sift() {
        for (int32 i = 0; i < batchSize; ++i) {
            __builtin_prefetch(&proxyOf(broadPhase, batch[i])->fixture->GetBody()->GetUserData());
        }
        for (int32 i = 0; i < batchSize; ++i) {
            if (const Node* node = zeph::nodeOf(*proxyOf(broadPhase, batch[i])->fixture)) {
                __builtin_prefetch(&node->opaque);
            }
        }
        const int32 count = batchSize;
        batchSize = 0;
        for (int32 i = 0; i < count; ++i) {
            const b2FixtureProxy* proxy = proxyOf(broadPhase, batch[i]);
            if (!blocksLight(*proxy->fixture)) {
                continue;
            }
            listed.push_back({proxy, broadPhase.GetFatAABB(batch[i])});
            if (listed.size() > maxListed) {
                crowded = true;
                return false;
            }
        }
        return true;
    }

    // Beyond this many, testing each ray against every listed fixture costs more than walking
    // the broad phase, which clips the ray as it goes.
    static constexpr std::size_t maxListed = 32;

    // A ray walking the broad phase; transparent fixtures are passed over untested.
    struct WalkingRay {
        const b2BroadPhase& broadPhase;
        b2RayCastCallback& light;
        float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
            const b2FixtureProxy* proxy = proxyOf(broadPhase, proxyId);
            return blocksLight(*proxy->fixture) ? report(light, *proxy, input) : input.maxFraction;
        }
    };

    struct Listed {
        const b2FixtureProxy* proxy;
        b2AABB fatBox;
    };

    // The box around the part of the ray still to be tested, as the broad phase makes it.
    static b2AABB segmentBox(const b2RayCastInput& input) {
        const b2Vec2 end = input.p1 + input.maxFraction * (input.p2 - input.p1);
        b2AABB box;
        box.lowerBound = b2Min(input.p1, end);
        box.upperBound = b2Max(input.p1, end);
        return box;
    }

    static const b2FixtureProxy* proxyOf(const b2BroadPhase& broadPhase, int32 proxyId) {
        return static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
    }

    // The shape test and the report of b2World::RayCast's own callback: a miss keeps the
    // ray's current length.
    static float report(b2RayCastCallback& light, const b2FixtureProxy& proxy,
                        const b2RayCastInput& input) {
        b2RayCastOutput output;
        if (!proxy.fixture->RayCast(&output, input, proxy.childIndex)) {
            return input.maxFraction;
        }
        const float fraction = output.fraction;
        const b2Vec2 point = (1.f - fraction) * input.p1 + fraction * input.p2;
        return light.ReportFixture(proxy.fixture, point, output.normal, fraction);
    }

    const b2BroadPhase& broadPhase;
    std::vector<Listed> listed;
    bool crowded = false;
    int32 batch[batchCapacity];
    int32 batchSize = 0;
};

// The box around the light's circle of `radius` pixels at `position`, in metres, a little
// larger than the rays' ends so that rounding cannot leave one outside.
b2AABB reachOf(sf::Vector2f position, float radius, float scale) {
    const b2Vec2 margin(1e-3f, 1e-3f);
    const sf::Vector2f corner(radius, radius);
    b2AABB reach;
    reach.lowerBound = pixelsToMetres(position - corner, scale) - margin;
    reach.upperBound = pixelsToMetres(position + corner, scale) + margin;
    return reach;
}
} // namespace

LightNode::LightNode(World* world) : Node(world) {
    followWorld();
}

LightNode::~LightNode() {
    if (pass != nullptr) {
        pass->removeLight(this);
    }
}

std::uint32_t LightNode::segmentCountFor(float radius, float openingAngle) {
    const float product = radius * segmentsPerPixel * openingAngle;
    if (!(product >= 0)) {
        return 0;
    }
    if (product >= static_cast<float>(maxSegmentCount)) {
        return maxSegmentCount;
    }
    return static_cast<std::uint32_t>(product);
}

bool LightNode::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    readColor(json);
    radius = readNonNegative(json, "radius", defaultRadius);
    if (world != nullptr && !std::isfinite(pixelsToMetres(radius, world->pixelToMeter))) {
        jsonread::reportWrongType("radius", "a number that stays finite in metres");
        radius = defaultRadius;
    }
    const float first = degreesToRadians(jsonread::readFloat(json, "angle", 0.f));
    if (std::isfinite(first)) {
        angle = first;
    } else {
        jsonread::reportWrongType("angle", "a finite number");
    }
    openingAngle =
        std::fmin(degreesToRadians(readNonNegative(json, "openingAngle", 360.f)), fullCircle);

    const float wanted = radius * segmentsPerPixel * openingAngle;
    segmentCount = segmentCountFor(radius, openingAngle);
    if (segmentCount == maxSegmentCount && wanted > static_cast<float>(maxSegmentCount)) {
        diagnostics() << "Light of radius " << radius << " would need " << wanted
                      << " rim vertices, using " << maxSegmentCount << std::endl;
    }
    resizeFan();
    return true;
}

void LightNode::readColor(const Json::Value& json) {
    const Json::Value* value = jsonread::member(json, "color");
    if (value == nullptr) {
        return;
    }
    if (value->isArray()) {
        color = jsonread::readColor(*value, "color", sf::Color::White);
    } else if (value->isNumeric()) {
        const sf::Uint8 grey = jsonread::lowByte(*value, "color", 255);
        color = sf::Color(grey, grey, grey, grey);
    } else {
        jsonread::reportWrongType("color", "an array [r, g, b, a] or a number");
    }
}

void LightNode::resizeFan() {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    fanVertices.clear();
    fanVertices.resize(segmentCount + 2);
    fanVertices[0].color = color;
}

void LightNode::followWorld() {
    LightingPass* current = world != nullptr ? world->lighting.get() : nullptr;
    if (current == pass) {
        return;
    }
    if (pass != nullptr) {
        pass->removeLight(this);
    }
    pass = current;
    if (pass != nullptr) {
        pass->addLight(this);
    }
}

bool LightNode::parentRendered() const {
    return parent == nullptr || parent->render;
}

void LightNode::updateSelf(sf::Time) {
    // Before transformMutex: the pass's lightsMutex is always taken first.
    followWorld();
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    updatedOnce = true;
    if (world == nullptr || !render || !parentRendered() || segmentCount < 2) {
        return;
    }
    const sf::Vector2f position = getWorldPosition();
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !reachable(position) ||
        !inView(position) || insideBlockingFixture(position)) {
        hidden = true;
        return;
    }
    hidden = false;
    castRays(position);
}

bool LightNode::reachable(sf::Vector2f position) const {
    // Finite pixels can still be beyond any float in metres when the world has few pixels
    // per metre; rays and queries need finite ends.
    const b2AABB reach = reachOf(position, radius, world->pixelToMeter);
    return reach.lowerBound.IsValid() && reach.upperBound.IsValid();
}

bool LightNode::inView(sf::Vector2f position) const {
    // A world shown in no window has no view to leave.
    const std::optional<sf::View> shownView = world->logicView();
    if (!shownView) {
        return true;
    }
    // The logic thread's copy: the window's own view belongs to the render thread.
    const sf::View& view = *shownView;
    const sf::FloatRect shown(view.getCenter() - view.getSize() / 2.f, view.getSize());
    const sf::FloatRect reach(position.x - radius, position.y - radius, 2 * radius, 2 * radius);
    return shown.intersects(reach);
}

bool LightNode::insideBlockingFixture(sf::Vector2f position) {
    const float scale = world->pixelToMeter;
    const b2Vec2 point = pixelsToMetres(position, scale);
    b2AABB box;
    box.lowerBound = point;
    box.upperBound = point + b2Vec2(1 / scale, 1 / scale);
    LightPointQuery query(point);
    world->physics->QueryAABB(&query, box);
    return query.inside;
}

void LightNode::castRays(sf::Vector2f position) {
    const float scale = world->pixelToMeter;
    const b2Vec2 start = pixelsToMetres(position, scale);
    const float steps = static_cast<float>(segmentCount - 1);
    BlockingFixtures blocking(*world->physics, reachOf(position, radius, scale));
    for (std::uint32_t k = 0; k < segmentCount; ++k) {
        const float theta = angle + static_cast<float>(k) * openingAngle / steps;
        sf::Vector2f rim(std::cos(theta) * radius, std::sin(theta) * radius);
        sf::Color shade(0, 0, 0, 255);
        rayFraction = 1;
        const b2Vec2 end = pixelsToMetres(position + rim, scale);
        if (castable(start, end)) {
            blocking.cast(*this, start, end);
        }
        if (rayFraction < 1) {
            const float left = 1 - rayFraction;
            rim *= rayFraction;
            shade.r = static_cast<sf::Uint8>(static_cast<float>(color.r) * left);
            shade.g = static_cast<sf::Uint8>(static_cast<float>(color.g) * left);
            shade.b = static_cast<sf::Uint8>(static_cast<float>(color.b) * left);
        }
        fanVertices[k + 1] = sf::Vertex(rim, shade);
    }
}

float LightNode::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) {
    if (blocksLight(*fixture) && fraction < rayFraction) {
        rayFraction = fraction;
    }
    return rayFraction;
}

void LightNode::drawLight(sf::RenderTarget& target, sf::RenderStates states) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    if (!updatedOnce || hidden || !render || !parentRendered() || segmentCount < 2 ||
        world == nullptr) {
        return;
    }
    states.transform.translate(drawPosition() - world->viewTopLeft(target));
    target.draw(fanVertices.data(), segmentCount + 1, sf::TriangleFan, states);
}

sf::Vector2f LightNode::drawPosition() {
    if (body != nullptr) {
        return bodyPosition;
    }
    if (parent != nullptr && parent->body != nullptr) {
        sf::Vector2f parentPosition;
        {
            std::lock_guard<std::recursive_mutex> lock(parent->transformMutex);
            parentPosition = parent->bodyPosition;
        }
        return parentPosition + getPosition();
    }
    // Not getWorldPosition: that reads the bodies, which the logic thread may be stepping.
    return getDrawnGlobalTransform().transformPoint(getOrigin());
}

} // namespace zeph
