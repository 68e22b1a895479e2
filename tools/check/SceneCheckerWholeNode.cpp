// Rules that need the whole merged node: lights placed inside a shadow-casting body, buttons,
// particles that run out of a continuous system, and "opaque": true written out on a body.

#include "tools/check/SceneCheckerParts.h"

#include "engine/nodes/LightNode.h"
#include "engine/scene/OriginAlignment.h"
#include "tools/check/DiagnosticsCapture.h"

#include <cmath>

namespace zeph {

using namespace checker;
using keytable::KeySpec;
using keytable::Range;
using keytable::ValueKind;

namespace {

// A point value read as the loader reads it; false when it is not a point.
bool readPoint(const Json::Value* value, b2Vec2& point) {
    // An absent value leaves the point as the caller set it, so the caller's default stays in
    // force.
    if (value == nullptr) {
        return false;
    }
    if (value->isArray()) {
        // A missing or non-numeric coordinate counts as 0 and the value still passes as a point:
        // [5] reads as (5, 0) and [] as (0, 0). Only a coordinate that is not finite makes an
        // array fail.
        point.x = value->size() > 0 && (*value)[0].isNumeric() ? (*value)[0].asFloat() : 0.f;
        point.y = value->size() > 1 && (*value)[1].isNumeric() ? (*value)[1].asFloat() : 0.f;
        return std::isfinite(point.x) && std::isfinite(point.y);
    }
    if (value->isObject()) {
        const Json::Value& x = (*value)["x"];
        const Json::Value& y = (*value)["y"];
        point.x = x.isNumeric() ? x.asFloat() : 0.f;
        point.y = y.isNumeric() ? y.asFloat() : 0.f;
        return std::isfinite(point.x) && std::isfinite(point.y);
    }
    return false;
}

} // namespace

// The shadow-casting shapes of a node's body where the World places it at load, or null when
// the node casts no shadow.
std::unique_ptr<SceneChecker::Outline> SceneChecker::outlineOf(const NodeParts& parts,
                                                               const NodeContext& node) {
    // Nothing is reported from here, so this scope only serves the lookups and is not read
    // afterwards.
    Scope where = parts.ownScope;
    const Json::Value* opaque = parts.find("opaque", where);
    const Json::Value* body = parts.find("body", where);
    const Json::Value* shapes = parts.findIn("body", "shapes");
    // Only a written "opaque": false gets past this test. An absent, true or non-boolean value
    // means no outline, as does a body without a "shapes" array.
    if (opaque == nullptr || !opaque->isBool() || opaque->asBool() || body == nullptr ||
        !body->isObject() || shapes == nullptr || !shapes->isArray()) {
        return nullptr;
    }
    const float scale = node.pixelToMeter;
    auto outline = std::make_unique<Outline>();
    {
        // The inner block ends the capture as soon as the shapes are built, so it covers the
        // buildShape calls and nothing after them.
        DiagnosticsCapture quiet;
        for (const Json::Value& shape : *shapes) {
            if (!shape.isObject()) {
                continue;
            }
            const Json::Value& type = shape["type"];
            // A shape without a "type" is a box. A type that is not a string still goes to
            // buildShape, whose null result leaves the shape out.
            const std::string name = type.isNull() ? "box" : type.isString() ? type.asString() : "";
            auto geometry = std::make_unique<ShapeGeometry>();
            if (buildShape(name, shape, {scale, node.flipped}, *geometry) != nullptr) {
                outline->shapes.push_back(std::move(geometry));
            }
        }
    }
    // With no usable shape there is nothing a light could be inside, so callers get the same null
    // as for a node without a shadow.
    if (outline->shapes.empty()) {
        return nullptr;
    }
    b2Vec2 position(0.f, 0.f);
    // The node's own "position" wins, and the body's is read only when the first is not a point.
    // The second result can be ignored: with both absent, (0, 0) stays.
    if (!readPoint(parts.find("position", where), position)) {
        readPoint(parts.findIn("body", "position"), position);
    }
    float degrees = 0.f;
    const Json::Value* rotation = parts.find("rotation", where);
    // The body's "angle" stands in only for an absent "rotation". A rotation of the wrong type is
    // not replaced by it and leaves 0 degrees.
    if (rotation == nullptr) {
        rotation = parts.findIn("body", "angle");
    }
    if (rotation != nullptr && rotation->isNumeric() && std::isfinite(rotation->asFloat())) {
        degrees = rotation->asFloat();
    }
    outline->transform.Set(
        b2Vec2(pixelsToMetres(position.x, scale), pixelsToMetres(position.y, scale)),
        degreesToRadians(degrees));
    // The node's children are placed relative to its origin.
    b2Vec2 origin(0.f, 0.f);
    if (const Json::Value* value = parts.find("origin", where)) {
        b2Vec2 size(0.f, 0.f);
        // The order matters: a point has already been stored in origin by this call, so the branch
        // is empty. Anything else is taken as an alignment name, which needs the node's "size" to
        // become a point.
        if (readPoint(value, origin)) {
            // a point, in pixels
        } else if (readPoint(parts.find("size", where), size)) {
            const OriginPoint aligned =
                alignedOrigin(originAlignmentFromName(value->isString() ? value->asString() : ""),
                              size.x, size.y, OriginPoint{0.f, 0.f});
            origin.Set(aligned.x, aligned.y);
        } else {
            // checkLightPlace skips its test against the parent when this is false, because a
            // child's offset from the body cannot be worked out.
            outline->originKnown = false; // a sprite's size comes from its picture
        }
    }
    outline->origin.Set(pixelsToMetres(origin.x, scale), pixelsToMetres(origin.y, scale));
    return outline;
}

// A light whose centre sits inside a shadow-casting body lights nothing around it.
void SceneChecker::checkLightPlace(const NodeParts& parts) {
    // warn takes this scope together with the value found, so the lookup gets its own copy and
    // parts.ownScope stays unchanged for the fallback below.
    Scope positionAt = parts.ownScope;
    const Json::Value* positionValue = parts.find("position", positionAt);
    b2Vec2 position(0.f, 0.f);
    // A missing position means (0, 0) and is still checked. One that is written but is not a point
    // ends the check.
    if (positionValue != nullptr && !readPoint(positionValue, position)) {
        return;
    }
    const float scale = parts.ownScope.pixelToMeter;
    const b2Vec2 metres(pixelsToMetres(position.x, scale), pixelsToMetres(position.y, scale));
    bool inside = false;
    // A light among a blocking body's children sits in that body's frame.
    const Outline* parent = outlineStack.empty() ? nullptr : outlineStack.back().get();
    // The null test covers both an empty stack and a null entry on top of it.
    if (parent != nullptr && parent->originKnown) {
        b2Transform identity;
        identity.SetIdentity();
        // The light's position is already relative to the parent, so the parent's own transform
        // must not be applied, only its origin taken off. With the origin at (1, 1) metres, a
        // light at (3, 1) is tested at (2, 0).
        inside = parent->contains(identity, metres - parent->origin);
    }
    // A light beside bodies in the scene's root sits in the World's frame, as they do.
    if (nextIsWorldChild) {
        for (const std::unique_ptr<Outline>& outline : worldOutlines) {
            // Here the outline's transform is needed, because the light and the body are both
            // given in World coordinates. The "or" keeps a hit from the parent test.
            inside = inside || outline->contains(outline->transform, metres);
        }
    }
    if (inside) {
        const std::string message =
            "the light is inside a body whose node has \"opaque\": false, which hides it "
            "(\"opaque\": true, the default, lets light through)";
        if (positionValue != nullptr) {
            warn(positionAt, *positionValue, message);
        } else {
            warn(parts.ownScope, *parts.own, message);
        }
    }
}

// Looks for the key in the value itself, then in its "childData", which may be an object in place
// or the name of a file. A null counts as absent in each of these places, and a file that does not
// load counts as lacking the key.
bool SceneChecker::mergedHas(const Json::Value& value, const char* key) {
    if (!value.isObject()) {
        return false;
    }
    if (const Json::Value* own = jsonread::member(value, key); own != nullptr && !own->isNull()) {
        return true;
    }
    const Json::Value* childData = jsonread::member(value, "childData");
    if (childData == nullptr) {
        return false;
    }
    if (childData->isObject()) {
        return childData->isMember(key) && !(*childData)[key].isNull();
    }
    if (childData->isString()) {
        std::string failure;
        const Source* source = loadSource(childData->asString(), failure);
        return source != nullptr && source->root.isObject() && source->root.isMember(key) &&
               !source->root[key].isNull();
    }
    return false;
}

bool SceneChecker::particlesDespawn(const Json::Value& config) {
    const Json::Value* description = &config;
    if (config.isString()) {
        std::string failure;
        const Source* source = loadSource(config.asString(), failure);
        if (source == nullptr) {
            return false;
        }
        // This points into the loaded source, and mergedHas may call loadSource again while it is
        // in use, so loading another source must not move or free this one.
        description = &source->root;
    }
    // Without a body there are no particles (reported on its own).
    return mergedHas(*description, "despawn") && mergedHas(*description, "body");
}

// Runs each rule independently, so one node can get several warnings. The light and particle rules
// go by the groups of the node's type, the button rule by the type's name.
void SceneChecker::checkMergedNode(const NodeParts& parts, const NodeContext& node) {
    Scope where = parts.ownScope;
    const std::vector<std::string>& groups = node.type->groups;
    auto reads = [&](const char* group) {
        return std::find(groups.begin(), groups.end(), group) != groups.end();
    };

    // "opaque": true written out on a body: the default, which lets light through. (Not when
    // it overrides an included false: that one is meant.)
    Scope opaqueAt = where;
    const Json::Value* opaque = parts.find("opaque", opaqueAt);
    const Json::Value* body = parts.find("body", where);
    // Comparing addresses tells whether the value found is the node's own. Only then is the
    // included one looked up: an included false under an own true sets overrides and silences the
    // warning, while an included true does not.
    const Json::Value* includedOpaque =
        parts.base != nullptr && opaque == jsonread::member(*parts.own, "opaque")
            ? jsonread::member(*parts.base, "opaque")
            : nullptr;
    const bool overrides =
        includedOpaque != nullptr && includedOpaque->isBool() && !includedOpaque->asBool();
    if (opaque != nullptr && opaque->isBool() && opaque->asBool() && !overrides &&
        body != nullptr && body->isObject()) {
        warn(opaqueAt, *opaque,
             "\"opaque\": true (the default) lets light pass through this body; write false "
             "to make it cast shadows");
    }

    if (reads("light-node")) {
        Scope radiusAt = parts.ownScope;
        Scope openingAt = parts.ownScope;
        const Json::Value* radiusValue = parts.find("radius", radiusAt);
        const Json::Value* openingValue = parts.find("openingAngle", openingAt);
        // An absent value is usable because the default replaces it. A negative, non-numeric or
        // non-finite one is not, and then the rim check below is skipped.
        const bool radiusUsable =
            radiusValue == nullptr || (radiusValue->isNumeric() && radiusValue->asDouble() >= 0 &&
                                       std::isfinite(radiusValue->asFloat()));
        const bool openingUsable = openingValue == nullptr ||
                                   (openingValue->isNumeric() && openingValue->asDouble() >= 0 &&
                                    std::isfinite(openingValue->asFloat()));
        const float radius = radiusValue != nullptr && radiusUsable ? radiusValue->asFloat()
                                                                    : LightNode::defaultRadius;
        float degrees = openingValue != nullptr && openingUsable ? openingValue->asFloat() : 360.f;
        if (openingValue != nullptr && openingUsable && degrees > 360.f) {
            warn(openingAt, *openingValue,
                 "opening angle " + numberText(degrees) +
                     " is more than a full circle; the light uses 360");
            // Later messages and the rim count work with the reduced angle: 400 degrees warns here
            // and goes on as 360.
            degrees = 360.f;
        }
        if (radiusUsable && openingUsable) {
            // The cap is a full circle in radians, so rounding in the conversion cannot push the
            // opening past it.
            const float opening = std::fmin(degreesToRadians(degrees), 6.2831855f);
            const std::uint32_t rim = LightNode::segmentCountFor(radius, opening);
            // The uncapped count tells a rim that just reaches the maximum from one that was cut
            // down to it. Radius 100 with a full circle wants 100 * 0.05 * 6.283, about 31
            // vertices.
            const double wanted = static_cast<double>(radius) * 0.05 * opening;
            // The warning points at the radius if written, else at the opening angle, else at the
            // whole node. atScope must choose in the same order, or value and scope would not
            // belong together.
            const Json::Value& at = radiusValue != nullptr    ? *radiusValue
                                    : openingValue != nullptr ? *openingValue
                                                              : *parts.own;
            const Scope& atScope = radiusValue != nullptr    ? radiusAt
                                   : openingValue != nullptr ? openingAt
                                                             : parts.ownScope;
            if (rim < 2) {
                warn(atScope, at,
                     "radius " + numberText(radius) + " with an opening angle of " +
                         numberText(degrees) +
                         " gives fewer than 2 rim vertices (one per 20 pixels of arc): the "
                         "light draws nothing");
            } else if (rim == LightNode::maxSegmentCount &&
                       wanted > static_cast<double>(LightNode::maxSegmentCount)) {
                warn(atScope, at,
                     "radius " + numberText(radius) + " would need " +
                         std::to_string(static_cast<long long>(wanted)) +
                         " rim vertices; the light uses " +
                         std::to_string(LightNode::maxSegmentCount) + ", so its rim is coarser");
            }
        }
    }

    // A particle that runs out ("despawn") leaves the pool for good, so a continuous system
    // emits its pool once and then runs dry; a burst fires once anyway.
    if (reads("particlesystem")) {
        Scope burstAt = parts.ownScope;
        const Json::Value* burst = parts.find("burst", burstAt);
        Scope configAt = parts.ownScope;
        const Json::Value* config = parts.find("particleConfig", configAt);
        const bool bursts = burst != nullptr && burst->isBool() && burst->asBool();
        // particlesDespawn comes last because it may have to load files; a burst or a missing
        // configuration is settled before that.
        if (config != nullptr && !bursts && particlesDespawn(*config)) {
            warn(configAt, *config,
                 "the particles run out (\"despawn\" in their description) and leave the pool "
                 "for good: this continuous system emits its pool once and then never again; "
                 "take \"despawn\" out, or make it a \"burst\"");
        }
    }

    // A button plays "default", "hover" and "active"; the engine reports a missing one at
    // every change of state.
    if (node.type->name == "button") {
        // Missing names are collected first so that a button gets one warning for all of them.
        std::vector<std::string> missing;
        for (const char* name : {"default", "hover", "active"}) {
            if (node.animations.count(name) == 0) {
                missing.push_back(name);
            }
        }
        if (!missing.empty()) {
            Scope typeAt = parts.ownScope;
            const Json::Value* type = parts.find("type", typeAt);
            warn(type != nullptr ? typeAt : parts.ownScope, type != nullptr ? *type : *parts.own,
                 "the button has no " + quotedList(missing) +
                     (missing.size() == 1 ? " animation" : " animations") +
                     ": the engine reports it whenever the button changes state");
        }
    }
}

} // namespace zeph
