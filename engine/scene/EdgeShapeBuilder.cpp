#include "engine/scene/EdgeShapeBuilder.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"

#include <box2d/b2_edge_shape.h>
#include <ostream>

std::unique_ptr<b2Shape> buildEdgeShape(const Json::Value& shape, const ShapeContext& context) {
    const float scale = context.pixelToMeter;
    const Json::Value* points = jsonread::member(shape, "points");
    if (points == nullptr || !points->isArray() || points->size() != 2) {
        diagnostics() << "Did not provide 2 points for edge shape" << std::endl;
        return nullptr;
    }
    const std::optional<std::vector<b2Vec2>> vertices = physicsread::readPoints(*points, scale);
    bool bad = false;
    const std::optional<b2Vec2> prev = physicsread::ghostVertex(shape, "prev", scale, bad);
    const std::optional<b2Vec2> next = physicsread::ghostVertex(shape, "next", scale, bad);
    if (!vertices || bad) {
        return nullptr;
    }
    const b2Vec2 a = (*vertices)[0];
    const b2Vec2 b = (*vertices)[1];
    if (!segmentIsLongEnough(a, b)) {
        diagnostics() << "Edge shape points are too close together, shape skipped" << std::endl;
        return nullptr;
    }
    if (const char* beyond = keyBeyondPhysicsExtent(*vertices, prev, next)) {
        reportBeyondPhysicsExtent(beyond, "shape skipped");
        return nullptr;
    }
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided(a, b);
    if (prev) {
        edge->m_vertex0 = *prev;
    }
    if (next) {
        edge->m_vertex3 = *next;
    }
    return edge;
}
