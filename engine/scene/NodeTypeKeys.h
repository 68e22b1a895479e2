#pragma once

// The words a node type uses to describe the keys it reads from a scene description: each key's
// JSON type, default, unit, meaning and an example, gathered in named groups. A type's
// description is registered with its creator (see NodeTypeCatalogue.h); the scene checker, the
// format reference, the JSON Schema and the scene viewer all read it from there.

#include <limits>
#include <string>
#include <vector>

namespace zeph {

/// What a key holds. Composite kinds name their sub-object group or allowed strings in
/// KeySpec::detail.
enum class ValueKind {
    Boolean,         ///< true or false
    BooleanOrNumber, ///< true when the value, read as a number, is not 0
    Number,          ///< any finite number
    Integer,         ///< a whole number
    String,          ///< any string
    Enum,            ///< one of the strings listed in `detail`, separated by '|'
    Point,           ///< [x, y] or {"x": x, "y": y}
    Velocity,        ///< [vx, vy, spin]
    Rect,            ///< [left, top, width, height] or {"left", "top", "width", "height"}
    Color,           ///< [r, g, b, a]
    ColorOrInteger,  ///< [r, g, b, a] or one whole number
    Origin,          ///< a point or an alignment name
    Anchor,          ///< a point, or a pair of points [[ax, ay], [bx, by]]
    GhostVertex,     ///< {"x": x, "y": y}
    PointList,       ///< array of points
    IntegerList,     ///< array of whole numbers
    RectList,        ///< array of rectangles
    TextureFile,     ///< name of an image file
    FontFile,        ///< name of a font file
    SoundFile,       ///< name of a sound file (WAV, OGG or FLAC)
    Include,         ///< file name of a node description, or an inline node description
    SheetRef,        ///< file name of a sprite sheet, or an inline sprite sheet
    ParticleConfig,  ///< file name of a node description, or an inline node description
    NodeType,        ///< name of a registered node type
    Object,          ///< object of the group `detail`
    ObjectList,      ///< array of objects of the group `detail`
    ObjectMap,       ///< object whose every member is an object of the group `detail`
    NodeList,        ///< array of node descriptions
    SpawnTable,      ///< array of [probability, file name of a node description]
    FileList,        ///< array of file names of node descriptions
};

/// Lower bound a number must respect.
enum class Range {
    Any,         ///< no bound
    NonNegative, ///< at least 0
    Positive,    ///< above 0
};

/// One key of a description.
struct KeySpec {
    std::string name;         ///< The key as it stands in the file ("speed").
    ValueKind kind;           ///< What it holds.
    std::string detail;       ///< Group of a composite kind, or the allowed strings of an Enum.
    std::string defaultValue; ///< What a missing key means, as text for the reference.
    std::string unit;         ///< Unit of a number ("pixels per second"), or empty.
    std::string meaning;      ///< One or two sentences for the reference.
    std::string example;      ///< JSON text of an example value.
    Range range = Range::Any; ///< Lower bound of a number.
    /// Upper bound of a number (inclusive); infinity for none.
    double maximum = std::numeric_limits<double>::infinity();
};

/// A set of keys read together: the keys of one sub-object, or a share of a node type's keys.
/// Ids are unique: the engine's own ids ("loader", "common", "sprite-node", "text-node",
/// "light-node", "particlesystem", "placer", "world", "body", "shape", "sprite", ...) win over a
/// game's group of the same id.
struct KeyGroup {
    std::string id;            ///< Name by which node types and composite keys refer to it.
    std::string title;         ///< Heading in the format reference ("Paddle keys").
    std::string about;         ///< A sentence under the heading, or empty.
    std::vector<KeySpec> keys; ///< The keys, in reading order.
};

/// A node type as a scene names it, and the key groups its descriptions may hold.
struct NodeTypeSpec {
    std::string name;                ///< The "type" string ("paddle").
    std::string className;           ///< The class that reads it ("Paddle").
    std::string about;               ///< One sentence for the reference.
    std::vector<std::string> groups; ///< Ids of the groups it reads, in reading order.
};

} // namespace zeph
