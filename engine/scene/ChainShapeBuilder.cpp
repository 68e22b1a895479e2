#include "engine/scene/ChainShapeBuilder.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"

#include <box2d/b2_chain_shape.h>
#include <ostream>

std::unique_ptr<b2Shape> buildChainShape(const Json::Value& shape, const ShapeContext& context) {
    const float scale = context.pixelToMeter;
    const Json::Value* points = jsonread::member(shape, "points");
    if (points == nullptr || !points->isArray() || points->empty()) {
        diagnostics() << "No points for chain shape provided" << std::endl;
        return nullptr;
    }
    if (points->size() < 2) {
        diagnostics() << "Chain shape needs at least 2 points, shape skipped" << std::endl;
        return nullptr;
    }
    const std::optional<std::vector<b2Vec2>> vertices = physicsread::readPoints(*points, scale);
    bool bad = false;
    const std::optional<b2Vec2> givenPrev = physicsread::ghostVertex(shape, "prev", scale, bad);
    const std::optional<b2Vec2> givenNext = physicsread::ghostVertex(shape, "next", scale, bad);
    if (!vertices || bad) {
        return nullptr;
    }
    const std::vector<b2Vec2>& vs = *vertices;
    if (const std::optional<std::size_t> i = firstShortSegment(vs)) {
        diagnostics() << "Chain shape points " << *i << " and " << *i + 1
                      << " are too close together, shape skipped" << std::endl;
        return nullptr;
    }
    const std::size_t last = vs.size() - 1;
    const b2Vec2 prev = givenPrev.value_or(2.f * vs[0] - vs[1]);
    const b2Vec2 next = givenNext.value_or(2.f * vs[last] - vs[last - 1]);
    if (!physicsread::isFinite(prev) || !physicsread::isFinite(next)) {
        diagnostics() << "Chain shape points are out of range, shape skipped" << std::endl;
        return nullptr;
    }
    if (const char* beyond = keyBeyondPhysicsExtent(vs, givenPrev, givenNext)) {
        reportBeyondPhysicsExtent(beyond, "shape skipped");
        return nullptr;
    }
    auto chain = std::make_unique<b2ChainShape>();
    chain->CreateChain(vs.data(), static_cast<int32>(vs.size()), prev, next);
    return chain;
}
