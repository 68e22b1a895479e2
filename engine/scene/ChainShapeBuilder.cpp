/*
 * Builds an open Box2D chain from a list of points, refusing input that the library would assert
 * on. The points are read and converted together with the optional ghosts, then checked for
 * segment length, and `geometry` is asked for a chain once the ghosts and extents have passed too.
 */
#include "engine/scene/ChainShapeBuilder.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"

#include <box2d/b2_chain_shape.h>
#include <ostream>

namespace zeph {

const b2Shape* buildChainShape(const Json::Value& shape, const ShapeContext& context,
                               ShapeGeometry& geometry) {
    const Json::Value* points = jsonread::member(shape, "points");
    if (points == nullptr || !points->isArray() || points->empty()) {
        diagnostics() << "No points for chain shape provided" << std::endl;
        return nullptr;
    }
    if (points->size() < 2) {
        diagnostics() << "Chain shape needs at least 2 points, shape skipped" << std::endl;
        return nullptr;
    }
    const std::optional<physicsread::SegmentPoints> read =
        physicsread::readSegmentPoints(shape, *points, context.pixelToMeter);
    if (!read) {
        return nullptr;
    }
    const std::vector<b2Vec2>& vs = read->points;
    // CreateChain asserts that neighbouring vertices are not almost equal, so such a pair is
    // caught here.
    if (const std::optional<std::size_t> i = firstShortSegment(vs)) {
        diagnostics() << "Chain shape points " << *i << " and " << *i + 1
                      << " are too close together, shape skipped" << std::endl;
        return nullptr;
    }
    const std::size_t last = vs.size() - 1;
    // Mirrors the neighbouring point through the end point: for (1,0) and (3,0), `prev` becomes
    // (-1,0) and `next` becomes (5,0).
    const b2Vec2 prev = read->prev.value_or(2.f * vs[0] - vs[1]);
    const b2Vec2 next = read->next.value_or(2.f * vs[last] - vs[last - 1]);
    // Doubling a finite coordinate can still overflow a float.
    if (!physicsread::isFinite(prev) || !physicsread::isFinite(next)) {
        diagnostics() << "Chain shape points are out of range, shape skipped" << std::endl;
        return nullptr;
    }
    // The ghosts are passed as read, so a derived one is not measured here.
    if (const char* beyond = keyBeyondPhysicsExtent(vs, read->prev, read->next)) {
        reportBeyondPhysicsExtent(beyond, "shape skipped");
        return nullptr;
    }
    b2ChainShape& chain = geometry.makeChain();
    // CreateChain copies the vertices, so `read` may go away afterwards.
    chain.CreateChain(vs.data(), static_cast<int32>(vs.size()), prev, next);
    return &chain;
}

} // namespace zeph
