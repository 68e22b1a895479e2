#include "engine/scene/BodyBuilder.h"

#include "engine/core/World.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/Node.h"

#include <array>
#include <box2d/box2d.h>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <optional>
#include <vector>

namespace {

using jsonread::member;
using jsonread::reportWrongType;

// Degrees to radians in single precision, multiplied in this order.
float toRadians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

bool isFinite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// A number that must come out finite (after `convert`) and at least `minimum`; anything else is
// reported and replaced by the fallback.
template <class Convert>
float readChecked(const Json::Value& object, const char* key, float fallback, Convert convert,
                  float minimum = -FLT_MAX) {
    const Json::Value* value = member(object, key);
    if (value == nullptr) {
        return fallback;
    }
    const float number = convert(jsonread::asFloat(*value, key, fallback));
    if (!std::isfinite(number)) {
        reportWrongType(key, "a finite number");
        return fallback;
    }
    if (number < minimum) {
        reportWrongType(key, minimum == 0.f ? "a number of at least 0" : "a larger number");
        return fallback;
    }
    return number;
}

float readNumber(const Json::Value& object, const char* key, float fallback,
                 float minimum = -FLT_MAX) {
    return readChecked(
        object, key, fallback, [](float v) { return v; }, minimum);
}

// A point in pixels converted to metres; null when it does not come out finite.
std::optional<b2Vec2> toMetres(sf::Vector2f pixels, float pixelToMeter, const std::string& key) {
    const b2Vec2 metres(pixels.x / pixelToMeter, pixels.y / pixelToMeter);
    if (!isFinite(metres)) {
        reportWrongType(key, "a point with finite coordinates");
        return std::nullopt;
    }
    return metres;
}

// "prev" and "next" count only as non-empty objects.
std::optional<b2Vec2> ghostVertex(const Json::Value& shape, const char* key, float pixelToMeter,
                                  bool& bad) {
    const Json::Value* value = member(shape, key);
    if (value == nullptr || value->isNull() || (value->isObject() && value->empty()) ||
        (value->isArray() && value->empty())) {
        return std::nullopt;
    }
    if (!value->isObject()) {
        reportWrongType(key, "an object {\"x\", \"y\"}");
        return std::nullopt;
    }
    std::optional<b2Vec2> point = toMetres(jsonread::readPoint(*value, key), pixelToMeter, key);
    bad = bad || !point;
    return point;
}

// The points of a "points" array in metres; null (reported) when one is not a finite point.
std::optional<std::vector<b2Vec2>> readPoints(const Json::Value& points, float pixelToMeter) {
    std::vector<b2Vec2> result;
    result.reserve(points.size());
    for (Json::ArrayIndex i = 0; i < points.size(); ++i) {
        const Json::Value& point = points[i];
        if (!jsonread::isPoint(point)) {
            diagnostics() << "Shape point " << i << " should be an array or object, shape skipped"
                      << std::endl;
            return std::nullopt;
        }
        std::optional<b2Vec2> metres =
            toMetres(jsonread::readPoint(point, "points"), pixelToMeter, "points");
        if (!metres) {
            return std::nullopt;
        }
        result.push_back(*metres);
    }
    return result;
}

// Smallest polygon area (square metres) the physics library accepts, with a safety margin over
// its own limit of FLT_EPSILON.
constexpr double minimumArea = 4.0 * FLT_EPSILON;

// Whether b2PolygonShape::Set accepts `points`: it welds points closer than half the linear
// slop, wraps the rest in a convex hull, and gives up (aborting the process) on fewer than three
// hull points, on edges of no length or on a hull without area. This follows its steps in the
// same single-precision arithmetic.
bool polygonIsBuildable(const std::vector<b2Vec2>& vertices) {
    if (vertices.size() < 3 || vertices.size() > b2_maxPolygonVertices) {
        return false;
    }
    std::array<b2Vec2, b2_maxPolygonVertices> ps;
    int n = 0;
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (const b2Vec2& v : vertices) {
        bool unique = true;
        for (int j = 0; j < n; ++j) {
            if (b2DistanceSquared(v, ps[j]) < weld) {
                unique = false;
                break;
            }
        }
        if (unique) {
            ps[n++] = v;
        }
    }
    if (n < 3) {
        return false;
    }
    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i) {
        const float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    std::array<int, b2_maxPolygonVertices> hull;
    int m = 0;
    int ih = i0;
    for (;;) {
        if (m >= b2_maxPolygonVertices) {
            return false;
        }
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[hull[m]];
            const b2Vec2 v = ps[j] - ps[hull[m]];
            const float c = b2Cross(r, v);
            if (c < 0.0f) {
                ie = j;
            }
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) {
                ie = j;
            }
        }
        ++m;
        ih = ie;
        if (ie == i0) {
            break;
        }
    }
    if (m < 3) {
        return false;
    }
    double area = 0;
    const b2Vec2 s = ps[hull[0]];
    for (int i = 0; i < m; ++i) {
        const b2Vec2 a = ps[hull[i]];
        const b2Vec2 b = ps[hull[(i + 1) % m]];
        if ((b - a).LengthSquared() <= b2_epsilon * b2_epsilon) {
            return false;
        }
        area += 0.5 * ((double(a.x) - s.x) * (double(b.y) - s.y) -
                       (double(a.y) - s.y) * (double(b.x) - s.x));
    }
    return area > minimumArea;
}

// Area of a built polygon in square metres, in double precision.
double polygonArea(const b2PolygonShape& polygon) {
    double area = 0;
    const b2Vec2 s = polygon.m_vertices[0];
    for (int i = 1; i + 1 < polygon.m_count; ++i) {
        const b2Vec2 a = polygon.m_vertices[i];
        const b2Vec2 b = polygon.m_vertices[i + 1];
        area += 0.5 * ((double(a.x) - s.x) * (double(b.y) - s.y) -
                       (double(a.y) - s.y) * (double(b.x) - s.x));
    }
    return area;
}

// Box2D recomputes a dynamic body's mass from all its fixtures whenever one with density is
// added, and aborts when the result is unusable: a polygon without area, a rotational inertia
// about the centre of mass that rounds to zero or below (a tiny shape far from the body origin),
// or masses beyond single precision. This keeps the mass data of the fixtures created so far and
// checks in double precision, with a wide margin, that adding one more is safe.
class MassCheck {
public:
    MassCheck(bool dynamic, bool fixedRotation) : dynamic(dynamic), fixedRotation(fixedRotation) {}

    bool affected(float density) const { return dynamic && density > 0.f; }

    // `shape` must already be known to be buildable (polygons: area checked).
    bool accepts(const b2Shape& shape, float density, b2MassData& data) const {
        shape.ComputeMass(&data, density);
        double mass = data.mass;
        double centreX = double(data.mass) * data.center.x;
        double centreY = double(data.mass) * data.center.y;
        double inertia = data.I;
        for (const b2MassData& other : accepted) {
            mass += other.mass;
            centreX += double(other.mass) * other.center.x;
            centreY += double(other.mass) * other.center.y;
            inertia += other.I;
        }
        constexpr double limit = 1e30;
        if (!std::isfinite(mass) || mass > limit || !std::isfinite(inertia) || inertia > limit ||
            inertia < 0) {
            return false;
        }
        if (mass <= 0) {
            return true;
        }
        if (mass < 1e-30) {
            return false;
        }
        centreX /= mass;
        centreY /= mass;
        if (std::fabs(centreX) > 1e15 || std::fabs(centreY) > 1e15) {
            return false;
        }
        if (fixedRotation || inertia <= 0) {
            return true;
        }
        const double central = inertia - mass * (centreX * centreX + centreY * centreY);
        return central > 1e-5 * inertia && central > 1e-30;
    }

    void add(const b2MassData& data) { accepted.push_back(data); }

private:
    bool dynamic;
    bool fixedRotation;
    std::vector<b2MassData> accepted;
};

struct ShapeContext {
    float pixelToMeter;
    bool flipped;
};

// The geometry of one shape description, or null after printing why it cannot be built.
std::unique_ptr<b2Shape> buildGeometry(const std::string& type, const Json::Value& shape,
                                       const ShapeContext& context) {
    const float scale = context.pixelToMeter;
    if (type == "box") {
        const float width = readNumber(shape, "width", 1.f);
        const float height = readNumber(shape, "height", 1.f);
        const float angle = readChecked(shape, "angle", 0.f, toRadians);
        sf::Vector2f originPixels;
        if (const Json::Value* origin = member(shape, "origin")) {
            if (jsonread::isPoint(*origin)) {
                originPixels = jsonread::readPoint(*origin, "origin");
            } else {
                reportWrongType("origin", "an array [x, y]");
            }
        }
        const float halfWidth = width * 0.5f / scale;
        const float halfHeight = height * 0.5f / scale;
        const std::optional<b2Vec2> centre = toMetres(originPixels, scale, "origin");
        if (!centre || !std::isfinite(halfWidth) || !std::isfinite(halfHeight)) {
            diagnostics() << "Box shape has sizes out of range, shape skipped" << std::endl;
            return nullptr;
        }
        if (halfWidth < 0 || halfHeight < 0) {
            diagnostics() << "Box shape has a negative width or height, shape skipped" << std::endl;
            return nullptr;
        }
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(halfWidth, halfHeight, *centre, context.flipped ? -angle : angle);
        return box;
    }
    if (type == "polygon") {
        const Json::Value* points = member(shape, "points");
        if (points == nullptr || !points->isArray()) {
            diagnostics() << "Couldn't create fixture, points is no array" << std::endl;
            return nullptr;
        }
        if (points->size() > b2_maxPolygonVertices) {
            diagnostics() << "Too many vertices!" << std::endl;
            return nullptr;
        }
        const std::optional<std::vector<b2Vec2>> vertices = readPoints(*points, scale);
        if (!vertices) {
            return nullptr;
        }
        if (!polygonIsBuildable(*vertices)) {
            diagnostics() << "Polygon needs at least 3 distinct points enclosing an area, shape "
                         "skipped"
                      << std::endl;
            return nullptr;
        }
        auto polygon = std::make_unique<b2PolygonShape>();
        polygon->Set(vertices->data(), static_cast<int32>(vertices->size()));
        return polygon;
    }
    if (type == "circle") {
        const float x = readNumber(shape, "x", 0.f);
        const float y = readNumber(shape, "y", 0.f);
        const float radius = readNumber(shape, "radius", 0.5f);
        if (radius < 0) {
            diagnostics() << "Circle shape has a negative radius, shape skipped" << std::endl;
            return nullptr;
        }
        const std::optional<b2Vec2> centre = toMetres({x, y}, scale, "x/y");
        const float metres = radius / scale;
        if (!centre || !std::isfinite(metres)) {
            diagnostics() << "Circle shape has sizes out of range, shape skipped" << std::endl;
            return nullptr;
        }
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_p = *centre;
        circle->m_radius = metres;
        return circle;
    }
    if (type == "edge") {
        const Json::Value* points = member(shape, "points");
        if (points == nullptr || !points->isArray() || points->size() != 2) {
            diagnostics() << "Did not provide 2 points for edge shape" << std::endl;
            return nullptr;
        }
        const std::optional<std::vector<b2Vec2>> vertices = readPoints(*points, scale);
        bool bad = false;
        const std::optional<b2Vec2> prev = ghostVertex(shape, "prev", scale, bad);
        const std::optional<b2Vec2> next = ghostVertex(shape, "next", scale, bad);
        if (!vertices || bad) {
            return nullptr;
        }
        const b2Vec2 a = (*vertices)[0];
        const b2Vec2 b = (*vertices)[1];
        if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) {
            diagnostics() << "Edge shape points are too close together, shape skipped" << std::endl;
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
    if (type == "chain") {
        const Json::Value* points = member(shape, "points");
        if (points == nullptr || !points->isArray() || points->empty()) {
            diagnostics() << "No points for chain shape provided" << std::endl;
            return nullptr;
        }
        if (points->size() < 2) {
            diagnostics() << "Chain shape needs at least 2 points, shape skipped" << std::endl;
            return nullptr;
        }
        const std::optional<std::vector<b2Vec2>> vertices = readPoints(*points, scale);
        bool bad = false;
        std::optional<b2Vec2> prev = ghostVertex(shape, "prev", scale, bad);
        std::optional<b2Vec2> next = ghostVertex(shape, "next", scale, bad);
        if (!vertices || bad) {
            return nullptr;
        }
        const std::vector<b2Vec2>& vs = *vertices;
        for (std::size_t i = 1; i < vs.size(); ++i) {
            if (b2DistanceSquared(vs[i - 1], vs[i]) <= b2_linearSlop * b2_linearSlop) {
                diagnostics() << "Chain shape points " << i - 1 << " and " << i
                          << " are too close together, shape skipped" << std::endl;
                return nullptr;
            }
        }
        const std::size_t last = vs.size() - 1;
        if (!prev) {
            prev = 2.f * vs[0] - vs[1];
        }
        if (!next) {
            next = 2.f * vs[last] - vs[last - 1];
        }
        if (!isFinite(*prev) || !isFinite(*next)) {
            diagnostics() << "Chain shape points are out of range, shape skipped" << std::endl;
            return nullptr;
        }
        auto chain = std::make_unique<b2ChainShape>();
        chain->CreateChain(vs.data(), static_cast<int32>(vs.size()), *prev, *next);
        return chain;
    }
    diagnostics() << "Unknown shape type" << std::endl;
    return nullptr;
}

// Joins `own` to `parentBody` as "joint" describes; null for an unknown joint type.
b2Joint* buildJoint(const Json::Value& body, b2Body* parentBody, b2Body* own, float scale) {
    static const Json::Value noJoint(Json::objectValue);
    const Json::Value* joint = member(body, "joint");
    if (joint == nullptr) {
        joint = &noJoint;
    } else if (!joint->isObject()) {
        reportWrongType("joint", "an object");
        joint = &noJoint;
    }
    const std::string type = jsonread::readString(*joint, "type", "revolute");
    if (type != "revolute" && type != "weld" && type != "distance") {
        return nullptr;
    }
    sf::Vector2f first;
    sf::Vector2f second;
    bool pair = false;
    if (const Json::Value* anchor = member(*joint, "anchor")) {
        if (anchor->isArray() && anchor->size() == 2 && (*anchor)[0].isArray()) {
            pair = true;
            first = jsonread::readPoint((*anchor)[0], "anchor");
            if (!jsonread::isPoint((*anchor)[1])) {
                reportWrongType("anchor", "a pair of points [[ax, ay], [bx, by]]");
            }
            second = jsonread::readPoint((*anchor)[1], "anchor");
        } else if (anchor->isArray() || anchor->isObject()) {
            first = jsonread::readPoint(*anchor, "anchor");
        } else {
            reportWrongType("anchor", "a point [x, y] or a pair of points");
        }
    }
    const b2Vec2 anchorA = parentBody->GetPosition() + b2Vec2(first.x / scale, first.y / scale);
    const b2Vec2 anchorB =
        own->GetPosition() + (pair ? b2Vec2(second.x / scale, second.y / scale) : b2Vec2_zero);
    if (!isFinite(anchorA) || !isFinite(anchorB)) {
        diagnostics() << "Joint anchor out of range, no joint created" << std::endl;
        return nullptr;
    }
    b2World* physics = own->GetWorld();
    if (type == "revolute") {
        b2RevoluteJointDef def;
        def.Initialize(parentBody, own, anchorA);
        def.collideConnected = false;
        return physics->CreateJoint(&def);
    }
    if (type == "weld") {
        b2WeldJointDef def;
        def.Initialize(parentBody, own, anchorA);
        def.stiffness = 0.f;
        def.damping = 0.f;
        def.collideConnected = false;
        return physics->CreateJoint(&def);
    }
    b2DistanceJointDef def;
    def.Initialize(parentBody, own, anchorA, anchorB);
    def.stiffness = 0.f;
    def.damping = 0.f;
    def.collideConnected = false;
    return physics->CreateJoint(&def);
}

b2BodyType readBodyType(const Json::Value& body) {
    const std::string type = jsonread::readString(body, "type", "dynamic");
    if (type == "dynamic") {
        return b2_dynamicBody;
    }
    if (type == "kinematic") {
        return b2_kinematicBody;
    }
    return b2_staticBody;
}

} // namespace

void buildBody(Node& node, const Json::Value& body) {
    if (!body.isObject()) {
        reportWrongType("body", "an object");
        return;
    }
    World* world = node.world;
    if (world == nullptr || world->physics == nullptr) {
        diagnostics() << "Node has no physics world, body not built" << std::endl;
        return;
    }
    if (world->physics->IsLocked()) {
        diagnostics() << "Cannot build a body during a physics step" << std::endl;
        return;
    }
    const float scale = world->pixelToMeter;
    if (!(scale > 0) || !std::isfinite(scale)) {
        diagnostics() << "World's pixelToMeter is not a positive number, body not built" << std::endl;
        return;
    }
    b2Body* parentBody = node.parent != nullptr ? node.parent->body : nullptr;
    if (parentBody != nullptr && parentBody->GetWorld() != world->physics.get()) {
        parentBody = nullptr;
    }

    b2BodyDef def;
    def.enabled = jsonread::readBool(body, "active", true);
    def.allowSleep = jsonread::readBool(body, "allowSleep", true);
    def.angle = readChecked(body, "angle", 0.f, toRadians);
    def.angularDamping = readNumber(body, "angularDamping", 0.f, 0.f);
    def.angularVelocity = readChecked(body, "angularVelocity", 0.f, toRadians);
    def.awake = jsonread::readBool(body, "awake", true);
    def.bullet = jsonread::readBool(body, "bullet", false);
    def.fixedRotation = jsonread::readBool(body, "fixedRotation", false);
    def.gravityScale = readNumber(body, "gravityScale", 1.f);
    def.linearDamping = readNumber(body, "linearDamping", 0.f, 0.f);
    if (const Json::Value* velocity = member(body, "linearVelocity")) {
        if (jsonread::isPoint(*velocity)) {
            def.linearVelocity =
                toMetres(jsonread::readPoint(*velocity, "linearVelocity"), scale, "linearVelocity")
                    .value_or(b2Vec2_zero);
        } else {
            reportWrongType("linearVelocity", "an array or object");
        }
    }
    if (const Json::Value* position = member(body, "position")) {
        if (jsonread::isPoint(*position)) {
            const b2Vec2 base = parentBody != nullptr ? parentBody->GetPosition() : b2Vec2_zero;
            const b2Vec2 placed =
                base + toMetres(jsonread::readPoint(*position, "position"), scale, "position")
                           .value_or(b2Vec2_zero);
            if (isFinite(placed)) {
                def.position = placed;
            } else {
                reportWrongType("position", "a point with finite coordinates");
            }
        } else {
            reportWrongType("position", "an array or object");
        }
    }
    def.type = readBodyType(body);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&node);

    b2Body* created = world->physics->CreateBody(&def);
    node.body = created;

    const Json::Value* shapes = member(body, "shapes");
    if (shapes != nullptr && !shapes->isArray()) {
        reportWrongType("shapes", "an array");
        shapes = nullptr;
    }
    MassCheck massCheck(def.type == b2_dynamicBody, def.fixedRotation);
    const ShapeContext context{scale, node.flipped};
    for (Json::ArrayIndex i = 0; shapes != nullptr && i < shapes->size(); ++i) {
        const Json::Value& shape = (*shapes)[i];
        if (!shape.isObject()) {
            diagnostics() << "Shape " << i << " should be an object, shape skipped" << std::endl;
            continue;
        }
        const std::string type = jsonread::readString(shape, "type", "box");
        b2FixtureDef fixture;
        fixture.filter.categoryBits =
            static_cast<uint16>(static_cast<unsigned>(jsonread::readInt(shape, "category", 1)));
        fixture.filter.maskBits =
            static_cast<uint16>(~static_cast<unsigned>(jsonread::readInt(shape, "mask", 0)));
        fixture.filter.groupIndex = 0;
        fixture.density = readNumber(shape, "density", 0.f, 0.f);
        fixture.friction = readNumber(shape, "friction", 0.2f, 0.f);
        fixture.restitution = readNumber(shape, "restitution", 0.f, 0.f);
        fixture.isSensor = jsonread::readBool(shape, "isSensor", false);

        const std::unique_ptr<b2Shape> geometry = buildGeometry(type, shape, context);
        if (!geometry) {
            continue;
        }
        b2MassData massData{};
        if (massCheck.affected(fixture.density)) {
            if (geometry->GetType() == b2Shape::e_polygon &&
                polygonArea(static_cast<const b2PolygonShape&>(*geometry)) <= minimumArea) {
                diagnostics() << "Shape has no area but a density on a dynamic body, shape skipped"
                          << std::endl;
                continue;
            }
            if (!massCheck.accepts(*geometry, fixture.density, massData)) {
                diagnostics() << "Shape would give its dynamic body an unusable mass or inertia "
                             "(too small, too far from the body origin or too heavy), shape "
                             "skipped"
                          << std::endl;
                continue;
            }
        }
        fixture.shape = geometry.get();
        created->CreateFixture(&fixture);
        if (massCheck.affected(fixture.density)) {
            massCheck.add(massData);
        }
        if (parentBody != nullptr) {
            if (b2Joint* joint = buildJoint(body, parentBody, created, scale)) {
                node.joint = joint;
            }
        }
    }
    // A dynamic body that got no mass from its fixtures still moves, with a mass of 1.
    if (created->GetType() == b2_dynamicBody && created->GetMass() == 0.f) {
        b2MassData unit;
        unit.mass = 1.f;
        unit.center.SetZero();
        unit.I = 0.f;
        created->SetMassData(&unit);
    }
}
