/*
 * Joins the key descriptions of the engine, of the registered node types and of the registered
 * scene types into single lists and lookups. Node types refer to key groups by id, and findGroup()
 * resolves those ids for the other functions. The lists hold pointers to descriptions owned by the
 * registries, so they are usable only while those stay in place. Most lists are rebuilt at each
 * call and so follow later registrations, while the shape kinds are worked out once and kept.
 */
#include "tools/check/KeyTable.h"

#include "engine/core/SceneTypes.h"
#include "engine/scene/NodeTypeCatalogue.h"

#include <algorithm>
#include <sstream>

namespace zeph {

namespace keytable {

namespace {

using K = ValueKind;

} // namespace

// Engine groups go in unconditionally. Later ones need an id that is neither empty nor taken, so a
// scene type without a group id adds nothing here, and of two described groups with one id the
// first stays.
std::vector<const KeyGroup*> groups() {
    std::vector<const KeyGroup*> all;
    for (const KeyGroup& group : zeph::engineKeyGroups()) {
        all.push_back(&group);
    }
    auto add = [&](const KeyGroup& group) {
        const bool known = std::any_of(
            all.begin(), all.end(), [&](const KeyGroup* other) { return other->id == group.id; });
        if (!group.id.empty() && !known) {
            all.push_back(&group);
        }
    };
    for (const KeyGroup& group : zeph::describedKeyGroups()) {
        add(group);
    }
    for (const zeph::SceneTypeSpec& scene : zeph::sceneTypes()) {
        add(scene.worldKeys);
    }
    return all;
}

// Searches in the same order as groups(), so both settle on the same description when an id occurs
// twice. The result is null for an unknown id; the functions below that ask for "world" and
// "shape" use it without a test and rely on those groups being there.
const KeyGroup* findGroup(const std::string& id) {
    for (const KeyGroup& group : zeph::engineKeyGroups()) {
        if (group.id == id) {
            return &group;
        }
    }
    for (const KeyGroup& group : zeph::describedKeyGroups()) {
        if (group.id == id) {
            return &group;
        }
    }
    for (const zeph::SceneTypeSpec& scene : zeph::sceneTypes()) {
        if (scene.worldKeys.id == id && !id.empty()) {
            return &scene.worldKeys;
        }
    }
    return nullptr;
}

// Names are not compared here, so a repeated one stays in the list twice; findNodeType() then
// returns the first, which favours the engine's type.
std::vector<const NodeTypeSpec*> nodeTypes() {
    std::vector<const NodeTypeSpec*> all;
    for (const NodeTypeSpec& type : zeph::engineNodeTypes()) {
        all.push_back(&type);
    }
    for (const NodeTypeSpec& type : zeph::describedNodeTypes()) {
        all.push_back(&type);
    }
    return all;
}

const NodeTypeSpec* findNodeType(const std::string& name) {
    for (const NodeTypeSpec* type : nodeTypes()) {
        if (type->name == name) {
            return type;
        }
    }
    return nullptr;
}

// The keys of several scene types add up when `root` holds more than one marker key. A root that
// is not an object gets just the World's own keys.
std::vector<const KeySpec*> worldKeys(const Json::Value& root) {
    std::vector<const KeySpec*> keys;
    for (const KeySpec& key : findGroup("world")->keys) {
        keys.push_back(&key);
    }
    for (const zeph::SceneTypeSpec& scene : zeph::sceneTypes()) {
        if (root.isObject() && root.isMember(scene.markerKey)) {
            for (const KeySpec& key : scene.worldKeys.keys) {
                keys.push_back(&key);
            }
        }
    }
    return keys;
}

std::vector<std::string> worldOnlyKeys() {
    std::vector<std::string> names;
    for (const KeySpec& key : findGroup("world")->keys) {
        // These two do not settle the kind of a file by themselves; SceneChecker::checkFile judges
        // them by what else the root holds.
        if (key.name != "size" && key.name != "children") {
            names.push_back(key.name);
        }
    }
    for (const zeph::SceneTypeSpec& scene : zeph::sceneTypes()) {
        names.push_back(scene.markerKey);
    }
    return names;
}

// Filled at the first call and kept, so the reference stays good for the rest of the run. Type and
// group get the same string, which means that a geometry's key group must have the type's name as
// its id.
const std::vector<ShapeKind>& shapeKinds() {
    // The strings the shape's "type" takes, each naming the group of its geometry's keys.
    static const std::vector<ShapeKind> all = [] {
        std::vector<ShapeKind> kinds;
        for (const KeySpec& key : findGroup("shape")->keys) {
            if (key.name == "type") {
                for (const std::string& type : enumValues(key)) {
                    kinds.push_back({type, type});
                }
            }
        }
        return kinds;
    }();
    return all;
}

// The order is that of the type's group ids, then of the keys within each group. An id that no
// group has is passed over.
std::vector<const KeySpec*> keysOfNodeType(const NodeTypeSpec& type) {
    std::vector<const KeySpec*> keys;
    for (const std::string& id : type.groups) {
        if (const KeyGroup* group = findGroup(id)) {
            for (const KeySpec& key : group->keys) {
                keys.push_back(&key);
            }
        }
    }
    return keys;
}

// The strings stand in `detail` with '|' between them: "a|b" gives "a" and "b", and an empty
// detail gives an empty list. Values cannot contain '|' themselves.
std::vector<std::string> enumValues(const KeySpec& key) {
    std::vector<std::string> values;
    std::istringstream list(key.detail);
    std::string value;
    while (std::getline(list, value, '|')) {
        values.push_back(value);
    }
    return values;
}

const std::vector<std::string>& originNames() {
    static const std::vector<std::string> names = {"top-left",    "top-right",    "top-center",
                                                   "center-left", "center-right", "center",
                                                   "bottom-left", "bottom-right", "bottom-center"};
    return names;
}

// Several kinds share one text because it describes the JSON form alone: an enum and a node type
// are both a "string". The switch has no default, so compilers that warn about unhandled enum
// values can point at a newly added kind; the empty string after it covers values outside the
// list.
std::string kindText(const KeySpec& key) {
    switch (key.kind) {
    case K::Boolean:
        return "boolean";
    case K::BooleanOrNumber:
        return "boolean or number";
    case K::Number:
        return "number";
    case K::Integer:
        return "whole number";
    case K::String:
    case K::NodeType:
        return "string";
    case K::Enum:
        return "string";
    case K::Point:
        return "array [x, y] or object {\"x\", \"y\"}";
    case K::Velocity:
        return "array [x, y, spin]";
    case K::Rect:
        return "array [left, top, width, height] or object";
    case K::Color:
        return "array [r, g, b, a]";
    case K::ColorOrInteger:
        return "array [r, g, b, a] or whole number";
    case K::Origin:
        return "array [x, y], object {\"x\", \"y\"} or string";
    case K::Anchor:
        return "array [x, y] or [[ax, ay], [bx, by]]";
    case K::GhostVertex:
        return "object {\"x\", \"y\"}";
    case K::PointList:
        return "array of points";
    case K::IntegerList:
        return "array of whole numbers";
    case K::TextureFile:
    case K::FontFile:
    case K::SoundFile:
        return "string (file name)";
    case K::Include:
    case K::ParticleConfig:
        return "string (file name) or object";
    case K::SheetRef:
        return "string (file name) or object";
    case K::Object:
        return "object";
    case K::RectList:
        return "array of rectangles";
    case K::ObjectList:
        return "array of objects";
    case K::ObjectMap:
        return "object of objects";
    case K::NodeList:
        return "array of objects";
    case K::SpawnTable:
        return "array of [number, string]";
    case K::FileList:
        return "array of strings (file names)";
    }
    return "";
}

} // namespace keytable

} // namespace zeph
