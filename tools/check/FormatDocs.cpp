/*
 * Turns the tables of node types, key groups and shape kinds into a Markdown reference and a JSON
 * Schema. For the schema, small builders make the fragment for a value, keySchema adds its
 * description and default, and objectSchema gathers keys into closed objects that refer to one
 * another by name under "definitions". The reference takes its sections from the same groups
 * through keysOf, so both documents list the same keys for a group. writeFormatDocs builds both
 * texts and then writes them.
 */
#include "tools/check/FormatDocs.h"

#include "engine/core/SceneTypes.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/NodeTypeCatalogue.h"
#include "tools/check/KeyTable.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <fstream>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <ostream>
#include <set>
#include <sstream>

namespace zeph {

using keytable::KeyGroup;
using keytable::KeySpec;
using keytable::NodeTypeSpec;
using keytable::Range;
using keytable::ValueKind;

namespace {

// ---- JSON Schema ------------------------------------------------------------------------

Json::Value typed(const char* type) {
    Json::Value schema;
    schema["type"] = type;
    return schema;
}

// Writes only the name and checks nothing: formatSchema or nodeSchema must add a definition under
// exactly this name, or the reference leads nowhere.
Json::Value schemaRef(const std::string& definition) {
    Json::Value schema;
    schema["$ref"] = "#/definitions/" + definition;
    return schema;
}

Json::Value anyOf(std::initializer_list<Json::Value> choices) {
    Json::Value schema;
    for (const Json::Value& choice : choices) {
        schema["anyOf"].append(choice);
    }
    return schema;
}

Json::Value arrayOf(const Json::Value& items) {
    Json::Value schema = typed("array");
    schema["items"] = items;
    return schema;
}

Json::Value enumOf(const std::vector<std::string>& values) {
    // With no values "enum" is never created, and the schema then accepts every string.
    Json::Value schema = typed("string");
    for (const std::string& value : values) {
        schema["enum"].append(value);
    }
    return schema;
}

std::string describe(const KeySpec& key) {
    // Only a blank follows the meaning, so the table's text has to bring its own full stop. A
    // default of 30 with the unit "degrees" gives "... Default: 30. Unit: degrees. Example: ...".
    std::string text = key.meaning + " Default: " + key.defaultValue + ".";
    if (!key.unit.empty()) {
        text += " Unit: " + key.unit + ".";
    }
    return text + " Example: " + key.example;
}

Json::Value number(const KeySpec& key, const char* type) {
    Json::Value schema = typed(type);
    // Any other range sets no lower bound. Draft-07 takes "exclusiveMinimum" as a number of its
    // own, not as a flag beside "minimum", so just one of the two is written.
    if (key.range == Range::NonNegative) {
        schema["minimum"] = 0;
    } else if (key.range == Range::Positive) {
        schema["exclusiveMinimum"] = 0;
    }
    // An infinite maximum stands for no upper limit, which JSON has no number for. A whole one is
    // stored as an integer, so 360.0 is written as 360; the bound of 1e15 keeps the cast well
    // inside the 64-bit range.
    if (std::isfinite(key.maximum)) {
        const bool whole = std::trunc(key.maximum) == key.maximum && std::fabs(key.maximum) < 1e15;
        schema["maximum"] =
            whole ? Json::Value(static_cast<Json::Int64>(key.maximum)) : Json::Value(key.maximum);
    }
    return schema;
}

std::vector<std::string> nodeTypeNames() {
    std::vector<std::string> names;
    for (const keytable::NodeTypeSpec* type : keytable::nodeTypes()) {
        names.push_back(type->name);
    }
    return names;
}

// Chooses the JSON form for each kind of value. A kind that names a file is a plain string here,
// since a schema cannot tell whether the file exists. Kinds with a structure of their own refer to
// a shared definition, which also lets nodes contain nodes without endless nesting.
Json::Value valueSchema(const KeySpec& key) {
    switch (key.kind) {
    case ValueKind::Boolean:
        return typed("boolean");
    case ValueKind::BooleanOrNumber: {
        // A list under "type" means that one of the types is enough.
        Json::Value schema;
        schema["type"].append("boolean");
        schema["type"].append("number");
        return schema;
    }
    case ValueKind::Number:
        return number(key, "number");
    case ValueKind::Integer:
        return number(key, "integer");
    case ValueKind::String:
    case ValueKind::TextureFile:
    case ValueKind::FontFile:
    case ValueKind::SoundFile:
        return typed("string");
    case ValueKind::Enum:
        return enumOf(keytable::enumValues(key));
    case ValueKind::NodeType:
        return enumOf(nodeTypeNames());
    case ValueKind::Point:
        return schemaRef("point");
    case ValueKind::Velocity: {
        Json::Value schema = arrayOf(typed("number"));
        // There is no "minItems", so an array of one or two numbers passes as well.
        schema["maxItems"] = 3;
        return schema;
    }
    case ValueKind::Rect:
        return schemaRef("rect");
    case ValueKind::RectList:
        return arrayOf(schemaRef("rect"));
    case ValueKind::Color:
        return schemaRef("color");
    case ValueKind::ColorOrInteger:
        return anyOf({schemaRef("color"), typed("integer")});
    case ValueKind::Origin:
        return anyOf({schemaRef("point"), enumOf(keytable::originNames())});
    case ValueKind::Anchor: {
        // Either one point or exactly two: [3, 4] fits the first choice, [[0, 0], [3, 4]] the
        // second.
        Json::Value pair = arrayOf(schemaRef("point"));
        pair["minItems"] = 2;
        pair["maxItems"] = 2;
        return anyOf({schemaRef("point"), pair});
    }
    case ValueKind::GhostVertex: {
        // Null, an object with "x" and "y" or an empty array are accepted; a point written as [3,
        // 4] is not, unlike for the other point kinds.
        Json::Value empty = typed("array");
        empty["maxItems"] = 0;
        return anyOf({typed("null"), schemaRef("pointObject"), empty});
    }
    case ValueKind::PointList:
        return arrayOf(schemaRef("point"));
    case ValueKind::IntegerList:
        return arrayOf(typed("integer"));
    case ValueKind::Include:
        // An inline base may leave the type to the including description.
        return anyOf({typed("string"), schemaRef("nodePart")});
    case ValueKind::ParticleConfig:
        return anyOf({typed("string"), schemaRef("node")});
    case ValueKind::SheetRef:
        return anyOf({typed("string"), schemaRef("sheet")});
    case ValueKind::Object:
        // `detail` must be the name of a definition, such as "body" or "shape"; the list and map
        // kinds below use it the same way.
        return schemaRef(key.detail);
    case ValueKind::ObjectList:
        return arrayOf(schemaRef(key.detail));
    case ValueKind::ObjectMap: {
        Json::Value schema = typed("object");
        // The member names are free, so only their values can be described.
        schema["additionalProperties"] = schemaRef(key.detail);
        return schema;
    }
    case ValueKind::NodeList:
        return arrayOf(schemaRef("node"));
    case ValueKind::SpawnTable: {
        Json::Value entry = typed("array");
        // A list under "items" describes the elements by position: a number, then a string, as in
        // [5, "a.json"]. It does not fix the length, so the limits below are needed to refuse
        // shorter or longer entries.
        entry["items"].append(typed("number"));
        entry["items"].append(typed("string"));
        entry["minItems"] = 2;
        entry["maxItems"] = 2;
        return arrayOf(entry);
    }
    case ValueKind::FileList:
        return arrayOf(typed("string"));
    }
    // An empty schema accepts everything, so a kind that has no case above goes unchecked.
    return Json::Value(Json::objectValue);
}

// The default as a JSON value, when the table writes it as one ("true", "30", "\"box\"",
// "[ 0, 0 ]"); null for defaults described in words ("no body", "unchanged").
Json::Value defaultValue(const KeySpec& key) {
    Json::CharReaderBuilder builder;
    // A bare number or string counts as a whole document only with "strictRoot" off. "failIfExtra"
    // is what keeps wording apart from values: without it "30 pixels" would be read as 30, with it
    // the parse fails and the default is left out.
    builder["strictRoot"] = false;
    builder["allowComments"] = false;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    const std::string& text = key.defaultValue;
    if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        return Json::Value();
    }
    return value;
}

Json::Value keySchema(const KeySpec& key) {
    Json::Value schema = valueSchema(key);
    // Description and default are annotations and change nothing in what is accepted. That matters
    // where the schema is a "$ref", because draft-07 ignores keywords beside one when it
    // validates.
    schema["description"] = describe(key);
    // A default written as null in the table parses to null too, and so is left out like one
    // described in words.
    if (const Json::Value value = defaultValue(key); !value.isNull()) {
        schema["default"] = value;
    }
    return schema;
}

// An object holding exactly `keys` (and an editor's "$schema" reference).
Json::Value objectSchema(const std::vector<const KeySpec*>& keys, const std::string& title) {
    Json::Value schema = typed("object");
    schema["title"] = title;
    schema["properties"] = Json::Value(Json::objectValue);
    for (const KeySpec* key : keys) {
        // Keys are stored by name, so when two entries share one, the later entry replaces the
        // earlier.
        schema["properties"][key->name] = keySchema(*key);
    }
    schema["properties"]["$schema"] = typed("string");
    // This keyword looks only at the "properties" beside it, not at those of a schema joined
    // through "allOf". An object that narrows another must therefore list its full set of keys,
    // the shared ones included.
    schema["additionalProperties"] = false;
    return schema;
}

std::vector<const KeySpec*> keysOf(const std::string& groupId) {
    std::vector<const KeySpec*> keys;
    // `groupId` must name a known group, as the result is used at once. The pointers returned lead
    // to the table's own entries, so they are good only while the tables stay unchanged.
    for (const KeySpec& key : keytable::findGroup(groupId)->keys) {
        keys.push_back(&key);
    }
    // A game's own scene roots read their keys besides the World's.
    if (groupId == "world") {
        for (const zeph::SceneTypeSpec& scene : zeph::sceneTypes()) {
            for (const KeySpec& key : scene.worldKeys.keys) {
                keys.push_back(&key);
            }
        }
    }
    return keys;
}

Json::Value ifTypeIs(const std::string& type, const Json::Value& then, bool typeMayBeAbsent) {
    Json::Value rule;
    Json::Value condition = typed("object");
    condition["properties"]["type"]["const"] = type;
    // A condition on a property also holds when the property is absent. Without "required", a
    // description that has no "type" would match the rule of every type at once; only the rule for
    // the default type may leave it out.
    if (!typeMayBeAbsent) {
        condition["required"].append("type");
    }
    rule["if"] = condition;
    rule["then"] = then;
    return rule;
}

Json::Value nodeSchema(Json::Value& definitions) {
    // Every node key of every type, so editors complete them; the type then narrows them.
    std::vector<const KeySpec*> all;
    std::set<std::string> names;
    for (const keytable::NodeTypeSpec* type : keytable::nodeTypes()) {
        for (const KeySpec* key : keytable::keysOfNodeType(*type)) {
            // A key that several types share enters `all` once, with the entry of the first type
            // that reads it. The type's own definition below still gets that type's entry.
            if (names.insert(key->name).second) {
                all.push_back(key);
            }
        }
        definitions["node-" + type->name] = objectSchema(
            keytable::keysOfNodeType(*type), type->className + " (\"" + type->name + "\")");
    }
    definitions["nodePart"] = objectSchema(all, "Part of a node description");
    Json::Value node = objectSchema(all, "Node description");
    for (const keytable::NodeTypeSpec* type : keytable::nodeTypes()) {
        // `node` itself accepts every key of every type; these rules then add the closed
        // definition of the type that is named, which refuses keys of the others.
        node["allOf"].append(ifTypeIs(type->name, schemaRef("node-" + type->name), false));
    }
    // Without "type" or "childData" the node is a plain "node".
    Json::Value plain;
    Json::Value hasTypeOrInclude;
    Json::Value needsType;
    needsType["required"].append("type");
    Json::Value needsInclude;
    needsInclude["required"].append("childData");
    hasTypeOrInclude["anyOf"].append(needsType);
    hasTypeOrInclude["anyOf"].append(needsInclude);
    // The rule applies when both keys are missing. A description with "childData" but no "type"
    // matches no rule and keeps the wide set of keys, because its type may come from the included
    // one. The result relies on a type called "node" being in the table, which gives "node-node"
    // its definition.
    plain["if"]["not"] = hasTypeOrInclude;
    plain["then"] = schemaRef("node-node");
    node["allOf"].append(plain);
    return node;
}

// Builds one wide object with the keys of all geometries, and one rule per geometry that narrows
// it. Each narrowed object repeats the shared shape keys, since it is closed and would refuse them
// otherwise.
Json::Value shapeSchema() {
    std::vector<const KeySpec*> all = keysOf("shape");
    std::set<std::string> names;
    for (const KeySpec* key : all) {
        names.insert(key->name);
    }
    Json::Value shape;
    for (const keytable::ShapeKind& kind : keytable::shapeKinds()) {
        std::vector<const KeySpec*> keys = keysOf("shape");
        for (const KeySpec* key : keysOf(kind.group)) {
            keys.push_back(key);
            if (names.insert(key->name).second) {
                all.push_back(key);
            }
        }
        // A shape without "type" is checked as a box, so {} falls under the box rule and no other.
        const bool isDefault = kind.type == "box";
        Json::Value narrowed = objectSchema(keys, keytable::findGroup(kind.group)->title);
        // The number of points each geometry can be built from.
        const int polygonPoints = b2_maxPolygonVertices;
        // The pairs are minimum and maximum. A maximum of 0 means no upper limit and a minimum of
        // 0 that the geometry takes no points: an edge needs exactly 2, a chain 2 or more. The
        // polygon's maximum comes from Box2D, so it follows the library's own setting.
        const std::pair<int, int> pointCounts = kind.type == "polygon"
                                                    ? std::make_pair(3, polygonPoints)
                                                : kind.type == "edge"  ? std::make_pair(2, 2)
                                                : kind.type == "chain" ? std::make_pair(2, 0)
                                                                       : std::make_pair(0, 0);
        if (pointCounts.first > 0) {
            Json::Value& points = narrowed["properties"]["points"];
            points["minItems"] = pointCounts.first;
            if (pointCounts.second > 0) {
                points["maxItems"] = pointCounts.second;
            }
            narrowed["required"].append("points");
        }
        shape["allOf"].append(ifTypeIs(kind.type, narrowed, isDefault));
    }
    // `all` is complete only after the loop, so the rules are collected in `shape` first and moved
    // over here.
    Json::Value merged = objectSchema(all, "Shape");
    merged["allOf"] = shape["allOf"];
    return merged;
}

// ---- Markdown -----------------------------------------------------------------------------

std::string cell(const std::string& text) {
    // A bare pipe would end the table cell, inside backquotes too, so "a|b" is written as "a\|b".
    std::string escaped;
    for (char c : text) {
        if (c == '|') {
            escaped += "\\|";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void keyTable(std::ostream& out, const std::vector<const KeySpec*>& keys) {
    out << "| Key | JSON type | Default | Unit | Meaning | Example |\n";
    out << "|---|---|---|---|---|---|\n";
    for (const KeySpec* key : keys) {
        std::string type = keytable::kindText(*key);
        // The permitted strings follow the kind's text, as in: "a", "b". They are added before the
        // call to `cell`, so a pipe in one of them is escaped as well.
        if (key->kind == ValueKind::Enum) {
            type += ": ";
            bool first = true;
            for (const std::string& value : keytable::enumValues(*key)) {
                type += (first ? "\"" : ", \"") + value + "\"";
                first = false;
            }
        }
        out << "| \"" << key->name << "\" | " << cell(type) << " | " << cell(key->defaultValue)
            << " | " << cell(key->unit) << " | " << cell(key->meaning) << " | `"
            << cell(key->example) << "` |\n";
    }
    out << "\n";
}

void groupSection(std::ostream& out, const std::string& id, const char* heading) {
    // `id` must name a known group. The table is built from keysOf rather than from the group's
    // own keys, so that the World section also shows the keys of a game's scene roots.
    const KeyGroup* group = keytable::findGroup(id);
    out << heading << " " << group->title << "\n\n";
    if (!group->about.empty()) {
        out << group->about << "\n\n";
    }
    keyTable(out, keysOf(id));
}

// The engine's groups that a node type names among the groups it reads ("common"), as opposed
// to those of sub-objects ("body") and of the scene file's root.
bool namedByEngineNodeType(const std::string& id) {
    const std::vector<NodeTypeSpec>& types = zeph::engineNodeTypes();
    return std::any_of(types.begin(), types.end(), [&](const NodeTypeSpec& type) {
        return std::find(type.groups.begin(), type.groups.end(), id) != type.groups.end();
    });
}

// The World's keys and its "light" object, which open the reference.
bool isSceneFileGroup(const std::string& id) {
    return id == "world" || id == "light";
}

// Written out as it stands. The blank line at its end has to stay, because fileKinds puts a
// Markdown table straight after it.
const char* const introduction = R"(# Scene format reference

This file is generated by `zeph-check --write-docs docs` from the keys each node type
describes where it is registered: the engine's in `engine/BuiltInNodeTypes.cpp`, a game's in
its `zeph::registerNodeType` calls; edit those, not this file. `docs/scene.schema.json` is
generated from the same descriptions.

## Conventions

- Scene files are JSON; `//` and `/* */` comments are allowed.
- File names are relative to the working directory, the directory the game runs in (so they
  usually start with `assets/`).
- Node space is pixels, degrees and seconds: x points right, y points **down**, an angle of 0
  points along +x and 90 degrees along +y (rotations look clockwise on screen).
- Physics space is metres: metres = pixels / the World's "pixelToMeter" (default 80). Gravity is
  given in metres per second squared.
- Points are arrays `[x, y]` or objects `{"x": x, "y": y}`; a missing element counts as 0.
- A missing key keeps the default. Unknown keys are ignored by the engine, and a value of the
  wrong JSON type is reported and replaced by the default; `zeph-check` reports both.

## File kinds

)";

const char* const includes = R"(## Includes ("childData")

A node description whose "childData" is a file name starts from that file's root object; an
object is used directly. The description's own keys are then merged over the included ones:
objects (such as "body" or "sprite") are merged key by key, everything else (arrays such as
"children" or "shapes", numbers, strings) is replaced whole. A "childData" inside the included
description is not followed, but each of its "children" may include files again. Including a
file that is already being loaded further up is an include cycle: the engine refuses it, and
`zeph-check` reports it. Object files named in a list of files (such as the object placer's
"objects") are loaded whole: a "childData" at their root is not followed.

)";

// This text is fixed, while the schema takes its origin names from the key table. A change to
// those names, the exit code or the form of the problem lines has to be made here by hand.
const char* const closing = R"(## Origin names

A string "origin" places the origin from the node's size: "top-left", "top-right",
"top-center", "center-left", "center-right", "bottom-left", "bottom-right", "bottom-center";
"center" (like every other string, which `zeph-check` reports) selects the centre.

## Checking files

`zeph-check PATH...` checks scene files and every file they include or name (images, fonts,
sprite sheets, particle configurations, object files) without opening a window, and prints one
line per problem, every problem of every file once, ordered by file, line and column. A
directory is searched for `*.json`. Run it from the directory the game runs in (the repository
root). There are two kinds of line:

- an error, `file:line:column: path: message`: something the engine refuses, skips or replaces
  (an unknown key or type, a wrong value, a missing file, a shape that cannot be built, an
  animation the sprite does not have, a key given twice in one object, of which the engine keeps
  the last);
- a warning, `file:line:column: warning: path: message`: a value the engine takes as written
  that is probably not what was meant (a light inside a body that blocks light, a light whose
  opening angle is cut to 360 degrees or whose rim gets too few or too many vertices, a
  one-number ambient colour, a colour written from 0 to 1 in ones and zeros, "opaque": true
  written out on a body, particles that run out ("despawn") in a continuous particle system,
  which then emits its pool once and never again).

A missing file whose name differs from an existing one only in letter case names the existing
file. A file that is not valid JSON is reported where the parser stopped; when that is the
first thing on a line, the message adds that the line before may lack a comma at its end.

The exit code is 1 when there is an error and 0 otherwise (warnings alone leave it at 0); a
clean run prints nothing. `zeph-view` prints the same lines every time it loads a scene.

## Editor support

`docs/scene.schema.json` (JSON Schema draft-07) lets editors complete keys and flag wrong
types. In VS Code, add to the workspace's `.vscode/settings.json`:

```json
"json.schemas": [
  { "fileMatch": [ "assets/**/*.json" ], "url": "./docs/scene.schema.json" }
],
"files.associations": { "*.json": "jsonc" }
```

or name the schema at the root of one file: `"$schema": "../../docs/scene.schema.json"`
(the engine ignores the key and `zeph-check` accepts it at a file's root).
)";

} // namespace

// The file kinds zeph-check tells apart. The keys that make a scene file include those of the
// scene types a game registered.
void fileKinds(std::ostream& out) {
    std::string sceneKeys;
    for (const std::string& key : keytable::worldOnlyKeys()) {
        sceneKeys += (sceneKeys.empty() ? "\"" : ", \"") + key + "\"";
    }
    out << "| Kind | Recognised by | Loaded as |\n|---|---|---|\n";
    out << "| Scene (World) | no \"type\", and a World key (" << sceneKeys
        << ") or only \"children\" (and \"size\") | the root World: see Scene file |\n";
    out << "| Node description | \"type\", or anything else | one node: the files named by "
           "\"childData\", \"particleConfig\" and by lists of object files |\n";
    out << "| Sprite sheet | no \"type\", and \"sprites\" | the cells of a sprite's \"sheet\" "
           "|\n\n";
    out << "A file of one kind named where another is expected (a sprite sheet as \"childData\", "
           "a node description as a \"sheet\") is reported by `zeph-check` at the key that "
           "names it.\n\n";
}

std::string formatReference() {
    std::ostringstream out;
    out << introduction;
    fileKinds(out);
    out << includes;
    out << "## Scene file\n\n";
    groupSection(out, "world", "###");
    groupSection(out, "light", "###");

    out << "## Node types\n\n";
    out << "| \"type\" | Class | Keys | What it is |\n|---|---|---|---|\n";
    for (const keytable::NodeTypeSpec* type : keytable::nodeTypes()) {
        std::string groups;
        for (const std::string& id : type->groups) {
            // A group that is not found is shown by its id, so the row stays complete.
            const KeyGroup* group = keytable::findGroup(id);
            groups += (groups.empty() ? "" : ", ") + (group != nullptr ? group->title : id);
        }
        out << "| \"" << type->name << "\" | `" << type->className << "` | " << groups << " | "
            << cell(type->about) << " |\n";
    }
    out << "\n";
    // The engine's groups are written in two passes: those its node types name come here, the rest
    // under Sub-objects. The World and its light are in neither, as they already have their
    // sections above.
    for (const KeyGroup& group : zeph::engineKeyGroups()) {
        if (namedByEngineNodeType(group.id)) {
            groupSection(out, group.id, "###");
        }
    }
    // The groups the game's node types brought with them.
    for (const KeyGroup& group : zeph::describedKeyGroups()) {
        // Compares addresses, not ids: when several groups carry one id, only the entry that
        // findGroup returns gets a section, and the id appears once.
        if (keytable::findGroup(group.id) == &group) {
            groupSection(out, group.id, "###");
        }
    }

    out << "## Sub-objects\n\n";
    for (const KeyGroup& group : zeph::engineKeyGroups()) {
        // Only the engine's types count here, so an engine group that just a game's type names is
        // still listed under Sub-objects.
        if (!namedByEngineNodeType(group.id) && !isSceneFileGroup(group.id)) {
            groupSection(out, group.id, "###");
        }
    }
    out << closing;
    return out.str();
}

std::string formatSchema() {
    Json::Value definitions(Json::objectValue);
    Json::Value pointObject = typed("object");
    pointObject["properties"]["x"] = typed("number");
    pointObject["properties"]["y"] = typed("number");
    pointObject["additionalProperties"] = false;
    definitions["pointObject"] = pointObject;
    Json::Value pointArray = arrayOf(typed("number"));
    // No "minItems": [5] is a valid point, as a missing element counts as 0.
    pointArray["maxItems"] = 2;
    definitions["point"] = anyOf({pointArray, schemaRef("pointObject")});
    Json::Value rectArray = arrayOf(typed("integer"));
    // The array form needs all four numbers, since they are told apart by position. The object
    // form may leave some out.
    rectArray["minItems"] = 4;
    rectArray["maxItems"] = 4;
    Json::Value rectObject = typed("object");
    for (const char* name : {"left", "top", "width", "height"}) {
        rectObject["properties"][name] = typed("integer");
    }
    rectObject["additionalProperties"] = false;
    definitions["rect"] = anyOf({rectArray, rectObject});
    Json::Value channel = typed("integer");
    channel["minimum"] = 0;
    channel["maximum"] = 255;
    Json::Value color = arrayOf(channel);
    color["maxItems"] = 4;
    definitions["color"] = color;

    // Each id serves both as the group to look up and as the name of the definition, which is how
    // references made from a key's `detail` find it.
    for (const char* id :
         {"world", "light", "body", "joint", "sprite", "sheet", "animation", "text"}) {
        definitions[id] = objectSchema(keysOf(id), keytable::findGroup(id)->title);
    }
    // objectSchema makes every key optional, so what an object cannot do without is added
    // afterwards.
    definitions["animation"]["required"].append("frames");
    definitions["sheet"]["required"].append("sprites");
    definitions["shape"] = shapeSchema();
    // Besides returning the node's schema, the call adds "nodePart" and one "node-" entry per type
    // to `definitions`.
    definitions["node"] = nodeSchema(definitions);

    Json::Value schema;
    schema["$schema"] = "http://json-schema.org/draft-07/schema#";
    schema["title"] = "Zeph scene file";
    schema["description"] = "A scene (World), a node description or a sprite sheet. Generated "
                            "from the node types' key descriptions by zeph-check --write-docs.";
    // The file kinds as zeph-check tells them apart: a "type" makes a node description,
    // "sprites" a sprite sheet, anything else is a scene or a node description.
    schema["if"]["required"].append("type");
    schema["then"] = schemaRef("node");
    schema["else"]["if"]["required"].append("sprites");
    schema["else"]["then"] = schemaRef("sheet");
    schema["else"]["else"] = anyOf({schemaRef("world"), schemaRef("node")});
    // This stores a copy, so every definition has to be in place by now.
    schema["definitions"] = definitions;

    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, schema) + "\n";
}

bool writeFormatDocs(const std::string& directory) {
    // Both texts are complete before the first file is opened.
    const std::pair<const char*, std::string> files[] = {{"scene-format.md", formatReference()},
                                                         {"scene.schema.json", formatSchema()}};
    for (const auto& [name, content] : files) {
        const std::string path = directory + "/" + name;
        // Binary mode keeps "\n" as it is on Windows, so the output is the same on every platform.
        // The stream creates no folders, so `directory` must exist.
        std::ofstream out(path, std::ios::binary);
        out << content;
        // Closing flushes the buffer, and a failed flush shows only afterwards. The one test below
        // therefore covers opening, writing and closing. When the second file fails, the first has
        // already been written and stays.
        out.close();
        if (!out) {
            diagnostics() << "Could not write '" << path << "'" << std::endl;
            return false;
        }
    }
    return true;
}

} // namespace zeph
