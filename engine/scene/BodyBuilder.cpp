/*
 * Builds a node's Box2D body from its JSON description, then the fixtures and joints that hang on
 * it. buildBody checks the world, reads the body definition relative to the parent's body, creates
 * the body and goes through "shapes", where a fixture that gets made is followed by a joint to the
 * parent. A shape that cannot be used is skipped without stopping the ones after it. The order
 * matters: the mass checks ask the created body for its type and fixed rotation, and the fallback
 * mass is set last because adding fixtures can change the mass. Lengths are given in pixels and
 * converted with the world's scale.
 */
#include "engine/scene/BodyBuilder.h"

#include "engine/core/World.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/Node.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"
#include "engine/scene/PresentKeys.h"
#include "engine/scene/ShapeBuilder.h"
#include "engine/scene/Units.h"

#include <box2d/box2d.h>
#include <cmath>
#include <optional>
#include <ostream>
#include <string_view>

namespace zeph {

namespace {

using jsonread::member;
using jsonread::reportWrongType;
using physicsread::isFinite;
using physicsread::readFoundNumber;
using physicsread::toMetres;

// The joint's "anchor" in pixels: one point relative to the parent body, or a pair of points
// [[ax, ay], [bx, by]] whose second is relative to the node's own body.
struct JointAnchors {
    sf::Vector2f first;
    sf::Vector2f second;
    bool pair = false;
};

// A missing or mistyped anchor leaves both offsets at zero and `pair` false, which puts the joint
// on the parent body's position.
JointAnchors readAnchors(const Json::Value& joint) {
    JointAnchors anchors;
    const Json::Value* anchor = member(joint, "anchor");
    if (anchor == nullptr) {
        return anchors;
    }
    // The first element tells the two forms apart: [[0, 0], [10, 0]] starts with an array and is a
    // pair, while [3, 4] starts with a number and is read as one point below.
    if (anchor->isArray() && anchor->size() == 2 && (*anchor)[0].isArray()) {
        anchors.pair = true;
        anchors.first = jsonread::readPoint((*anchor)[0], "anchor");
        if (!jsonread::isPoint((*anchor)[1])) {
            reportWrongType("anchor", "a pair of points [[ax, ay], [bx, by]]");
        }
        anchors.second = jsonread::readPoint((*anchor)[1], "anchor");
    } else if (anchor->isArray() || anchor->isObject()) {
        anchors.first = jsonread::readPoint(*anchor, "anchor");
    } else {
        reportWrongType("anchor", "a point [x, y] or a pair of points");
    }
    return anchors;
}

// Initialize turns the world anchors into body-local ones and records the bodies' present
// relation, so both bodies must already stand where the joint should hold them. Revolute and weld
// joints share one point and ignore `anchorB`.
b2Joint* createJoint(const std::string& type, b2Body* parentBody, b2Body* own,
                     const b2Vec2& anchorA, const b2Vec2& anchorB) {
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
        // Zero stiffness makes Box2D hold the weld rigidly instead of as a spring.
        def.stiffness = 0.f;
        def.damping = 0.f;
        def.collideConnected = false;
        return physics->CreateJoint(&def);
    }
    // Reached for "distance" alone, since buildJoint lets only three type names through. The
    // length to keep is the gap between the anchors now: anchors 3 metres apart stay 3 metres
    // apart, rigidly, as the stiffness is zero.
    b2DistanceJointDef def;
    def.Initialize(parentBody, own, anchorA, anchorB);
    def.stiffness = 0.f;
    def.damping = 0.f;
    def.collideConnected = false;
    return physics->CreateJoint(&def);
}

// Joins `own` to `parentBody` as "joint" describes; null for an unknown joint type or anchors
// out of range.
b2Joint* buildJoint(const Json::Value& body, b2Body* parentBody, b2Body* own, float scale) {
    // An empty object stands in for a missing or mistyped "joint", so that case takes the same
    // path as {} and yields a revolute joint at the parent body's position. It is static so that
    // the pointer to it stays valid.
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
    const JointAnchors anchors = readAnchors(*joint);
    // The offset is added to the body's position without being turned by the body's angle, so
    // anchors are measured along the world axes.
    const b2Vec2 anchorA = parentBody->GetPosition() + pixelsToMetres(anchors.first, scale);
    const b2Vec2 anchorB =
        own->GetPosition() + (anchors.pair ? pixelsToMetres(anchors.second, scale) : b2Vec2_zero);
    // The sums are tested, not the offsets, because a small offset from a distant body can still
    // land out of range.
    if (!isFinite(anchorA) || !isFinite(anchorB) || !withinPhysicsExtent(anchorA) ||
        !withinPhysicsExtent(anchorB)) {
        diagnostics() << "Joint anchor out of range, no joint created" << std::endl;
        return nullptr;
    }
    return createJoint(type, parentBody, own, anchorA, anchorB);
}

// Text other than "dynamic" and "kinematic" gives a static body, "static" and misspellings alike.
// An absent key does not come here; readBodyDef makes that body dynamic.
b2BodyType readBodyType(const Json::Value& typeValue) {
    const std::string_view type = jsonread::asStringView(typeValue, "type", "dynamic");
    if (type == "dynamic") {
        return b2_dynamicBody;
    }
    if (type == "kinematic") {
        return b2_kinematicBody;
    }
    return b2_staticBody;
}

// "position" in metres, relative to `base`; null (reported) when it is not usable.
std::optional<b2Vec2> readPosition(const Json::Value* position, const b2Vec2& base, float scale) {
    const std::optional<sf::Vector2f> pixels = jsonread::readFoundPoint(position, "position");
    if (!pixels) {
        return std::nullopt;
    }
    // With `base` at (5, 2) and an offset of (1, 0) metres the body goes to (6, 2). An offset that
    // cannot be converted counts as zero, which places the body on `base`.
    const b2Vec2 placed = base + toMetres(*pixels, scale, "position").value_or(b2Vec2_zero);
    if (!isFinite(placed)) {
        reportWrongType("position", "a point with finite coordinates");
        return std::nullopt;
    }
    if (!withinPhysicsExtent(placed)) {
        reportBeyondPhysicsExtent("position", "using the default");
        return std::nullopt;
    }
    return placed;
}

// The body keys over the definition's own defaults; the body type defaults to dynamic.
b2BodyDef readBodyDef(const PresentKeys& keys, const BodyPlacement& placement, const b2Vec2& base,
                      float scale) {
    using jsonread::asBool;
    using physicsread::readFoundAngle;
    using physicsread::readFoundNumber;
    // Box2D's own defaults serve as the fallback for each key below, so an absent key leaves its
    // field as constructed.
    b2BodyDef def;
    const Json::Value* value = nullptr;
    if ((value = keys.find("active")) != nullptr) {
        def.enabled = asBool(*value, "active", def.enabled);
    }
    if ((value = keys.find("allowSleep")) != nullptr) {
        def.allowSleep = asBool(*value, "allowSleep", def.allowSleep);
    }
    // An angle given by the placement takes precedence over the body's own "angle" key, which is
    // then not read.
    value = placement.angle != nullptr ? placement.angle : keys.find("angle");
    if (value != nullptr) {
        def.angle = readFoundAngle(value, "angle", def.angle);
    }
    if ((value = keys.find("angularDamping")) != nullptr) {
        def.angularDamping = readFoundNumber(value, "angularDamping", def.angularDamping, 0.f);
    }
    if ((value = keys.find("angularVelocity")) != nullptr) {
        def.angularVelocity = readFoundAngle(value, "angularVelocity", def.angularVelocity);
    }
    if ((value = keys.find("awake")) != nullptr) {
        def.awake = asBool(*value, "awake", def.awake);
    }
    if ((value = keys.find("bullet")) != nullptr) {
        def.bullet = asBool(*value, "bullet", def.bullet);
    }
    if ((value = keys.find("fixedRotation")) != nullptr) {
        def.fixedRotation = asBool(*value, "fixedRotation", def.fixedRotation);
    }
    if ((value = keys.find("gravityScale")) != nullptr) {
        def.gravityScale = readFoundNumber(value, "gravityScale", def.gravityScale);
    }
    if ((value = keys.find("linearDamping")) != nullptr) {
        def.linearDamping = readFoundNumber(value, "linearDamping", def.linearDamping, 0.f);
    }
    // A velocity is scaled to metres like a position, but it is not relative to the parent, so
    // `base` plays no part.
    if (const std::optional<sf::Vector2f> velocity =
            jsonread::readFoundPoint(keys.find("linearVelocity"), "linearVelocity")) {
        def.linearVelocity =
            toMetres(*velocity, scale, "linearVelocity").value_or(def.linearVelocity);
    }
    // The placement again wins over the body's key. `base` is added only to a position that was
    // given and usable; otherwise the definition keeps its default, the world origin, even for a
    // body with a parent.
    value = placement.position != nullptr ? placement.position : keys.find("position");
    if (value != nullptr) {
        def.position = readPosition(value, base, scale).value_or(def.position);
    }
    value = keys.find("type");
    // Set even without the key, because b2BodyDef itself defaults to a static body.
    def.type = value != nullptr ? readBodyType(*value) : b2_dynamicBody;
    return def;
}

// The shape's filter and material keys over the definition's own defaults. "mask" lists the
// categories the fixture does not collide with: none unless given.
b2FixtureDef readFixtureDef(const PresentKeys& keys) {
    b2FixtureDef fixture;
    const Json::Value* value = nullptr;
    if ((value = keys.find("category")) != nullptr) {
        // Box2D categories are 16 bits wide, so higher bits are dropped: 65537 becomes category 1.
        fixture.filter.categoryBits = static_cast<uint16>(static_cast<unsigned>(
            jsonread::asInt(*value, "category", fixture.filter.categoryBits)));
    }
    value = keys.find("mask");
    const int mask = value != nullptr ? jsonread::asInt(*value, "mask", 0) : 0;
    // Box2D wants the categories to collide with, the opposite of what the key lists, hence the
    // inversion. A mask of 6 becomes 0xFFF9, which excludes categories 2 and 4; a mask of 0
    // becomes 0xFFFF and excludes none.
    fixture.filter.maskBits = static_cast<uint16>(~static_cast<unsigned>(mask));
    // Group 0 leaves the decision to the category and mask bits; a shared non-zero group would
    // override them.
    fixture.filter.groupIndex = 0;
    if ((value = keys.find("density")) != nullptr) {
        fixture.density = readFoundNumber(value, "density", fixture.density, 0.f);
    }
    if ((value = keys.find("friction")) != nullptr) {
        fixture.friction = readFoundNumber(value, "friction", fixture.friction, 0.f);
    }
    if ((value = keys.find("restitution")) != nullptr) {
        fixture.restitution = readFoundNumber(value, "restitution", fixture.restitution, 0.f);
    }
    if ((value = keys.find("isSensor")) != nullptr) {
        fixture.isSensor = jsonread::asBool(*value, "isSensor", fixture.isSensor);
    }
    return fixture;
}

// Whether a fixture of `geometry` at `density` keeps its body usable; prints why not.
bool massIsUsable(const MassCheck& massCheck, const b2Shape& geometry, float density,
                  b2MassData& massData) {
    // The type test must come first, as the cast is valid only for a polygon. The area is settled
    // before the mass, because Box2D divides by the area when it works out a polygon's mass.
    if (geometry.GetType() == b2Shape::e_polygon &&
        !polygonHasArea(static_cast<const b2PolygonShape&>(geometry))) {
        diagnostics() << "Shape has no area but a density on a dynamic body, shape skipped"
                      << std::endl;
        return false;
    }
    if (!massCheck.accepts(geometry, density, massData)) {
        diagnostics() << "Shape would give its dynamic body an unusable mass or inertia "
                         "(too small, too far from the body origin or too heavy), shape "
                         "skipped"
                      << std::endl;
        return false;
    }
    return true;
}

// Returns null both for a missing key and for a value that is not an array, so the caller has a
// single case for "no shapes".
const Json::Value* readShapes(const PresentKeys& bodyKeys) {
    const Json::Value* shapes = bodyKeys.find("shapes");
    if (shapes != nullptr && !shapes->isArray()) {
        reportWrongType("shapes", "an array");
        return nullptr;
    }
    return shapes;
}

// One fixture per usable entry of "shapes", each followed by a joint to `parentBody` when
// there is one.
void buildFixtures(Node& node, const Json::Value& body, const PresentKeys& bodyKeys,
                   b2Body* parentBody, float scale) {
    const Json::Value* shapes = readShapes(bodyKeys);
    b2Body* created = node.body;
    // Carries the mass of the accepted shapes from one pass to the next, so a shape is judged
    // together with those before it. It needs the created body's final type and rotation setting.
    MassCheck massCheck(created->GetType() == b2_dynamicBody, created->IsFixedRotation());
    ShapeContext context{scale, node.flipped};
    for (Json::ArrayIndex i = 0; shapes != nullptr && i < shapes->size(); ++i) {
        const Json::Value& shape = (*shapes)[i];
        if (!shape.isObject()) {
            diagnostics() << "Shape " << i << " should be an object, shape skipped" << std::endl;
            continue;
        }
        const PresentKeys shapeKeys(shape);
        const Json::Value* typeValue = shapeKeys.find("type");
        const std::string_view type =
            typeValue != nullptr ? jsonread::asStringView(*typeValue, "type", "box") : "box";
        b2FixtureDef fixture = readFixtureDef(shapeKeys);
        // The context is shared by all passes but `shapeKeys` lives for one, so this pointer must
        // be renewed before buildShape is called.
        context.members = &shapeKeys;
        ShapeGeometry built;
        const b2Shape* geometry = buildShape(type, shape, context, built);
        if (geometry == nullptr) {
            continue;
        }
        // The mass is tested before the fixture exists and added to the tally only after it was
        // created, so a refused shape leaves neither a fixture nor a share in the tally.
        const bool massChanges = massCheck.affected(fixture.density);
        b2MassData massData{};
        if (massChanges && !massIsUsable(massCheck, *geometry, fixture.density, massData)) {
            continue;
        }
        // CreateFixture clones the shape, so `geometry` has to last only until the end of this
        // pass.
        fixture.shape = geometry;
        created->CreateFixture(&fixture);
        if (massChanges) {
            massCheck.add(massData);
        }
        // Runs once for each fixture made: three usable shapes give three joints, with node.joint
        // naming the last, and a body without fixtures gets none. A null result leaves node.joint
        // as it was.
        if (parentBody != nullptr) {
            if (b2Joint* joint = buildJoint(body, parentBody, created, scale)) {
                node.joint = joint;
            }
        }
    }
}

// The parent's body when it lives in the same physics world, else null.
b2Body* parentBodyOf(const Node& node, const World& world) {
    // Box2D joints only connect bodies of one world, and positions in another world mean nothing
    // here. A parent body from elsewhere is therefore treated as absent: no joint, and positions
    // count from the origin.
    b2Body* parentBody = node.parent != nullptr ? node.parent->body : nullptr;
    if (parentBody != nullptr && parentBody->GetWorld() != world.physics.get()) {
        return nullptr;
    }
    return parentBody;
}

bool canBuildBodies(const World* world) {
    if (world == nullptr || world->physics == nullptr) {
        diagnostics() << "Node has no physics world, body not built" << std::endl;
        return false;
    }
    // Box2D does not create bodies while a step is running, for instance inside a contact
    // callback, so this must be ruled out before CreateBody.
    if (world->physics->IsLocked()) {
        diagnostics() << "Cannot build a body during a physics step" << std::endl;
        return false;
    }
    const float scale = world->pixelToMeter;
    // Written as a negated comparison so that NaN fails too; infinity is greater than 0 and needs
    // the second test.
    if (!(scale > 0) || !std::isfinite(scale)) {
        diagnostics() << "World's pixelToMeter is not a positive number, body not built"
                      << std::endl;
        return false;
    }
    return true;
}

// A dynamic body that got no mass from its fixtures still moves, with a mass of 1.
void giveUnitMassWhenMassless(b2Body* body) {
    // The mass is zero when there are no fixtures or when all of them have zero density. This has
    // to follow the fixtures, since creating one with a density makes Box2D recompute the mass.
    if (body->GetType() == b2_dynamicBody && body->GetMass() == 0.f) {
        b2MassData unit;
        unit.mass = 1.f;
        unit.center.SetZero();
        // With zero inertia, forces move the body but torques do not turn it.
        unit.I = 0.f;
        body->SetMassData(&unit);
    }
}

} // namespace

// When the description or the world is unusable, this returns before touching node.body. The
// parent's body must be built before its children's, or they are placed and left unjoined as if
// they had no parent.
void buildBody(Node& node, const Json::Value& body, const BodyPlacement& placement) {
    if (!body.isObject()) {
        reportWrongType("body", "an object");
        return;
    }
    World* world = node.world;
    if (!canBuildBodies(world)) {
        return;
    }
    const float scale = world->pixelToMeter;
    b2Body* parentBody = parentBodyOf(node, *world);
    // Only the parent's position is used, not its angle: a child's offset does not turn with a
    // rotated parent.
    const b2Vec2 base = parentBody != nullptr ? parentBody->GetPosition() : b2Vec2_zero;

    const PresentKeys keys(body);
    b2BodyDef def = readBodyDef(keys, placement, base, scale);
    // Leads from a body back to its node, so the node must keep its address for as long as the
    // body can be asked for it. Set before CreateBody, which copies the definition.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&node);
    node.body = world->physics->CreateBody(&def);
    buildFixtures(node, body, keys, parentBody, scale);
    giveUnitMassWhenMassless(node.body);
}

} // namespace zeph
