// Bodies' shapes, built with the engine's own shape builder so that a shape the physics
// library would refuse is reported here rather than skipped or aborted on in the game.

#include "tools/check/SceneCheckerParts.h"

#include "engine/scene/PhysicsGuards.h"
#include "tools/check/DiagnosticsCapture.h"

#include <cmath>

namespace zeph {

using namespace checker;
using keytable::KeySpec;
using keytable::Range;
using keytable::ValueKind;

namespace {

// The points welded as the physics library welds a polygon's points.
int distinctPointCount(const std::vector<b2Vec2>& points) {
    std::vector<b2Vec2> kept;
    const float weld = 0.5f * b2_linearSlop;
    for (const b2Vec2& point : points) {
        const bool unique = std::none_of(kept.begin(), kept.end(), [&](const b2Vec2& other) {
            return b2DistanceSquared(point, other) < weld * weld;
        });
        if (unique) {
            kept.push_back(point);
        }
    }
    return static_cast<int>(kept.size());
}

} // namespace

// A body's "shapes", their mass added to a dynamic body fixture by fixture, as Box2D adds it
// (MassCheck).
void SceneChecker::checkShapes(const Scope& scope, const Json::Value& shapes,
                               const NodeContext& node) {
    MassCheck mass(node.dynamicBody, node.fixedRotation);
    for (Json::ArrayIndex i = 0; i < shapes.size(); ++i) {
        checkShape(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter}, shapes[i],
                   node, mass);
    }
}

// One fixture: the keys every shape has, then those of its geometry.
void SceneChecker::checkShape(const Scope& scope, const Json::Value& shape, const NodeContext& node,
                              MassCheck& mass) {
    if (!shape.isObject()) {
        reportWrongType(scope, shape, "an object (a shape)");
        return;
    }
    std::vector<const KeySpec*> keys = groupKeys("shape");
    std::string type = "box";
    if (const Json::Value* typeValue = jsonread::member(shape, "type")) {
        type = typeValue->isString() ? typeValue->asString() : "";
    }
    const auto& kinds = keytable::shapeKinds();
    const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                   [&](const keytable::ShapeKind& k) { return k.type == type; });
    if (kind != kinds.end()) {
        for (const KeySpec& key : keytable::findGroup(kind->group)->keys) {
            keys.push_back(&key);
        }
    } else {
        // The type is reported; its geometry keys are not reported as unknown besides.
        std::set<std::string> names;
        for (const keytable::ShapeKind& other : kinds) {
            for (const KeySpec& key : keytable::findGroup(other.group)->keys) {
                if (names.insert(key.name).second) {
                    keys.push_back(&key);
                }
            }
        }
    }
    if (!checkKeys(scope, shape, keys, &node) || kind == kinds.end()) {
        return; // the geometry is only judged once its values are right (unknown keys aside)
    }
    checkGeometry(scope, type, shape, node, mass);
}

// The point counts first; then the geometry is built with the engine's own shape builder and its
// mass tried on the body, so that what the engine would skip, or Box2D abort on, is reported at
// the shape, in the engine's words.
void SceneChecker::checkGeometry(const Scope& scope, const std::string& type,
                                 const Json::Value& shape, const NodeContext& node,
                                 MassCheck& mass) {
    const float scale = node.pixelToMeter;
    const Json::Value* points = jsonread::member(shape, "points");
    const int before = attempts;
    std::vector<b2Vec2> metres;
    if (points != nullptr && points->isArray()) {
        for (const Json::Value& point : *points) {
            const float x = point.isArray() ? (point.size() > 0 ? point[0].asFloat() : 0.f)
                                            : point.get("x", 0.f).asFloat();
            const float y = point.isArray() ? (point.size() > 1 ? point[1].asFloat() : 0.f)
                                            : point.get("y", 0.f).asFloat();
            metres.emplace_back(pixelsToMetres(x, scale), pixelsToMetres(y, scale));
        }
    }
    const int count = static_cast<int>(metres.size());
    if (type == "polygon") {
        if (points == nullptr) {
            report(scope, shape, "polygon has no \"points\"");
        } else if (count > b2_maxPolygonVertices) {
            report(scope, shape,
                   "polygon has " + std::to_string(count) + " points, at most " +
                       std::to_string(b2_maxPolygonVertices) + " are allowed");
        } else if (distinctPointCount(metres) < 3) {
            report(scope, shape,
                   "polygon has " + std::to_string(distinctPointCount(metres)) +
                       " usable points, needs at least 3");
        } else if (!polygonIsBuildable(metres)) {
            report(scope, shape, "polygon points enclose no area");
        }
    } else if (type == "edge" && count != 2) {
        report(scope, shape, "edge needs exactly 2 points, has " + std::to_string(count));
    } else if (type == "chain" && count < 2) {
        report(scope, shape, "chain has " + plural(metres.size(), "point") + ", needs at least 2");
    }
    if (attempts != before) {
        return;
    }
    // Whatever else the engine would refuse, in its own words.
    DiagnosticsCapture capture;
    ShapeGeometry built;
    const b2Shape* geometry = buildShape(type, shape, {scale, node.flipped}, built);
    std::vector<std::string> messages = capture.lines();
    const float density = shape.get("density", 0.f).asFloat();
    if (geometry && mass.affected(density)) {
        b2MassData data{};
        if (geometry->GetType() == b2Shape::e_polygon &&
            !polygonHasArea(static_cast<const b2PolygonShape&>(*geometry))) {
            messages.push_back("shape has no area but a density on a dynamic body");
        } else if (!mass.accepts(*geometry, density, data)) {
            messages.push_back("shape would give its dynamic body an unusable mass or inertia "
                               "(too small, too far from the body origin or too heavy)");
        } else {
            mass.add(data);
        }
    }
    for (std::string& message : messages) {
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        report(scope, shape, message);
    }
}

} // namespace zeph
