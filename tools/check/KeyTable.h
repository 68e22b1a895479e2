#pragma once

#include <string>
#include <vector>

namespace zeph {

// The one description of the scene format: every key each node type and each sub-object reads,
// with its JSON type, default, unit, meaning and an example. zeph-check validates files against
// it and the format reference and the JSON Schema are generated from it, so the three cannot
// disagree.
namespace keytable {

// What a key holds. Composite kinds name their sub-object group or allowed strings in `detail`.
enum class ValueKind {
    Boolean,
    BooleanOrNumber, // true when the value, read as a number, is not 0
    Number,
    Integer,
    String,
    Enum,           // one of the strings listed in `detail`, separated by '|'
    Point,          // [x, y] or {"x": x, "y": y}
    Velocity,       // [vx, vy, spin]
    Rect,           // [left, top, width, height] or {"left", "top", "width", "height"}
    Color,          // [r, g, b, a]
    ColorOrInteger, // [r, g, b, a] or one whole number
    Origin,         // a point or an alignment name
    Anchor,         // a point, or a pair of points [[ax, ay], [bx, by]]
    GhostVertex,    // {"x": x, "y": y}
    PointList,      // array of points
    IntegerList,    // array of whole numbers
    RectList,       // array of rectangles
    TextureFile,    // name of an image file
    FontFile,       // name of a font file
    Include,        // file name of a node description, or an inline node description
    SheetRef,       // file name of a sprite sheet, or an inline sprite sheet
    ParticleConfig, // file name of a node description, or an inline node description
    NodeType,       // name of a registered node type
    Object,         // object of the group `detail`
    ObjectList,     // array of objects of the group `detail`
    ObjectMap,      // object whose every member is an object of the group `detail`
    NodeList,       // array of node descriptions
    SpawnTable,     // array of [probability, file name of a node description]
    FileList,       // array of file names of node descriptions
};

// Lower bound a number must respect.
enum class Range { Any, NonNegative, Positive };

struct KeySpec {
    std::string name;
    ValueKind kind;
    std::string detail; // group of a composite kind, or the allowed strings of an Enum
    std::string defaultValue;
    std::string unit;
    std::string meaning;
    std::string example; // JSON text of the value
    Range range = Range::Any;
};

// A set of keys read together: the keys of one sub-object, or a share of a node type's keys.
struct KeyGroup {
    std::string id;
    std::string title;
    std::string about;
    std::vector<KeySpec> keys;
};

struct NodeTypeSpec {
    std::string name;
    std::string className;
    std::string about;
    std::vector<std::string> groups; // node key groups, in reading order
};

// Every key group, node key groups and sub-objects alike.
const std::vector<KeyGroup>& groups();
const KeyGroup* findGroup(const std::string& id);

// The node types a scene may name in "type", engine and game types.
const std::vector<NodeTypeSpec>& nodeTypes();
const NodeTypeSpec* findNodeType(const std::string& name);

// The shape geometries: "type" of a shape and the group of its own keys.
struct ShapeKind {
    std::string type;
    std::string group;
};
const std::vector<ShapeKind>& shapeKinds();

// The keys a description of `type` may hold, in reading order.
std::vector<const KeySpec*> keysOfNodeType(const NodeTypeSpec& type);

// The strings of an Enum key.
std::vector<std::string> enumValues(const KeySpec& key);

// The names a string "origin" may take.
const std::vector<std::string>& originNames();

// Short name of a kind's JSON type, for messages and the reference ("number", "array [x, y] or
// object {x, y}"...).
std::string kindText(const KeySpec& key);

} // namespace keytable

} // namespace zeph
