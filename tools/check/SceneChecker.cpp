#include "tools/check/SceneChecker.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NormalisedPath.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/ShapeBuilder.h"
#include "engine/scene/Units.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <json/reader.h>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace zeph {

using keytable::KeySpec;
using keytable::Range;
using keytable::ValueKind;

namespace {

constexpr std::uintmax_t maxFileBytes = std::uintmax_t{64} * 1024 * 1024;

// The keys of the key table's group `name`, in table order.
std::vector<const KeySpec*> groupKeys(const std::string& name) {
    std::vector<const KeySpec*> keys;
    for (const KeySpec& key : keytable::findGroup(name)->keys) {
        keys.push_back(&key);
    }
    return keys;
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string jsonTypeName(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return "a number";
    case Json::stringValue:
        return "a string";
    case Json::booleanValue:
        return "a boolean";
    case Json::arrayValue:
        return "an array";
    case Json::objectValue:
        return "an object";
    }
    return "a value";
}

std::string memberPath(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string elementPath(const std::string& path, Json::ArrayIndex index) {
    return path + "[" + std::to_string(index) + "]";
}

bool isWholeNumber(const Json::Value& value) {
    return value.isIntegral() ||
           (value.isNumeric() && std::trunc(value.asDouble()) == value.asDouble() &&
            std::isfinite(value.asDouble()));
}

// Member names in the order they stand in the file, so problems come out in reading order.
std::vector<std::string> membersInFileOrder(const Json::Value& object) {
    std::vector<std::string> names = object.getMemberNames();
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return object[a].getOffsetStart() < object[b].getOffsetStart();
    });
    return names;
}

std::string plural(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string numberText(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Messages the engine writes while it builds something, one string per line.
class DiagnosticsCapture {
public:
    DiagnosticsCapture() : previous(diagnostics().rdbuf(buffer.rdbuf())) {}
    ~DiagnosticsCapture() { diagnostics().rdbuf(previous); }
    DiagnosticsCapture(const DiagnosticsCapture&) = delete;
    DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream text(buffer.str());
        std::string line;
        while (std::getline(text, line)) {
            if (!line.empty()) {
                result.push_back(line);
            }
        }
        return result;
    }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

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

std::string CheckProblem::text() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + path + ": " +
           message;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearestName(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestDistance = SIZE_MAX;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = editDistance(name, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    const std::size_t allowed = std::max<std::size_t>(2, name.size() / 3);
    return bestDistance <= allowed && bestDistance < name.size() ? best : std::string();
}

// One file as read: its text (for line and column numbers) and its parsed root.
struct SceneChecker::Source {
    std::string name;
    std::string text;
    Json::Value root;
    std::vector<std::size_t> lineStarts;

    void position(std::size_t offset, int& line, int& column) const {
        const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        const std::size_t index = static_cast<std::size_t>(after - lineStarts.begin()) - 1;
        line = static_cast<int>(index) + 1;
        column = static_cast<int>(offset - lineStarts[index]) + 1;
    }

    // The offset of the quoted key whose value starts at `valueOffset`.
    std::size_t keyOffset(std::size_t valueOffset) const {
        std::size_t i = std::min(valueOffset, text.size());
        auto skipSpace = [&] {
            while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) {
                --i;
            }
        };
        skipSpace();
        if (i == 0 || text[i - 1] != ':') {
            return valueOffset;
        }
        --i;
        skipSpace();
        if (i == 0 || text[i - 1] != '"') {
            return valueOffset;
        }
        --i;
        while (i > 0) {
            --i;
            if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
                return i;
            }
        }
        return valueOffset;
    }
};

// What the parts of one node description share: its type and the settings that cross from
// the included description to the including one.
struct SceneChecker::NodeContext {
    const keytable::NodeTypeSpec* type = nullptr;
    float pixelToMeter = kDefaultPixelToMeter;
    bool flipped = false;
    bool dynamicBody = true;
    bool fixedRotation = false;
    int sheetCells = -1; // cells of the sprite's sheet, -1 when unknown
};

SceneChecker::SceneChecker() = default;
SceneChecker::~SceneChecker() = default;

void SceneChecker::add(CheckProblem problem) {
    ++attempts;
    std::string line = problem.text();
    if (seen.insert(line).second) {
        found.push_back(std::move(problem));
    }
}

void SceneChecker::report(const Scope& scope, const Json::Value& at, const std::string& message) {
    CheckProblem problem;
    problem.file = scope.source->name;
    scope.source->position(static_cast<std::size_t>(at.getOffsetStart()), problem.line,
                           problem.column);
    problem.path = scope.path.empty() ? "(root)" : scope.path;
    problem.message = message;
    add(std::move(problem));
}

void SceneChecker::reportKey(const Scope& scope, const Json::Value& at,
                             const std::string& message) {
    CheckProblem problem;
    problem.file = scope.source->name;
    scope.source->position(scope.source->keyOffset(static_cast<std::size_t>(at.getOffsetStart())),
                           problem.line, problem.column);
    problem.path = scope.path.empty() ? "(root)" : scope.path;
    problem.message = message;
    add(std::move(problem));
}

void SceneChecker::reportWrongType(const Scope& scope, const Json::Value& value,
                                   const std::string& wanted) {
    report(scope, value, "should be " + wanted + ", not " + jsonTypeName(value));
}

const SceneChecker::Source* SceneChecker::loadSource(const std::string& name,
                                                     std::string& failure) {
    auto known = sources.find(name);
    if (known != sources.end()) {
        failure = known->second ? "" : loadFailures[name];
        return known->second.get();
    }
    std::unique_ptr<Source>& slot = sources[name];
    std::string& remembered = loadFailures[name];
    RegularFile file;
    int error = 0;
    std::string text;
    if (!file.open(name, error) || file.size() > maxFileBytes ||
        !file.read(text, maxFileBytes + 1, error) || text.size() > maxFileBytes) {
        failure = error != 0 ? std::strerror(error) : "the file is too large";
        remembered = failure;
        return nullptr;
    }
    auto source = std::make_unique<Source>();
    source->name = name;
    source->text = std::move(text);
    source->lineStarts.push_back(0);
    for (std::size_t i = 0; i < source->text.size(); ++i) {
        if (source->text[i] == '\n') {
            source->lineStarts.push_back(i + 1);
        }
    }
    // The engine's own reader decides whether the file loads; its errors carry offsets.
    Json::Reader judge;
    Json::Value judged;
    bool accepted = false;
    try {
        accepted = judge.parse(source->text, judged, true);
    } catch (const Json::Exception&) {
        accepted = false;
    }
    if (!accepted) {
        const std::vector<Json::Reader::StructuredError> errors = judge.getStructuredErrors();
        CheckProblem problem;
        problem.file = name;
        problem.path = "(root)";
        problem.message = "not valid JSON";
        if (!errors.empty()) {
            source->position(static_cast<std::size_t>(errors.front().offset_start), problem.line,
                             problem.column);
            problem.message += ": " + errors.front().message;
        }
        add(std::move(problem));
        failure = "it is not valid JSON";
        remembered = failure;
        return nullptr;
    }
    // The tree with offsets, read with the same features as the engine's reader.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    builder["strictRoot"] = false;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["failIfExtra"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    const char* begin = source->text.data();
    if (!reader->parse(begin, begin + source->text.size(), &source->root, &errors)) {
        source->root = judged; // the engine's reader keeps offsets as well
    }
    slot = std::move(source);
    return slot.get();
}

void SceneChecker::checkPath(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::vector<std::string> files;
        for (std::filesystem::recursive_directory_iterator it(path, error), end;
             !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error) && it->path().extension() == ".json") {
                files.push_back(it->path().generic_string());
            }
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            checkFile(file);
        }
        return;
    }
    checkFile(path);
}

void SceneChecker::checkFile(const std::string& name) {
    std::string failure;
    const Source* source = loadSource(name, failure);
    if (source == nullptr) {
        if (failure != "it is not valid JSON") {
            CheckProblem problem;
            problem.file = name;
            problem.path = "(root)";
            problem.message = "cannot read file: " + failure;
            add(std::move(problem));
        }
        return;
    }
    const Json::Value& root = source->root;
    const Scope scope{source, "", kDefaultPixelToMeter};
    if (!root.isObject()) {
        reportWrongType(scope, root, "an object");
        return;
    }
    // The file itself is being loaded: including it again from below is a cycle.
    includeStack.push_back(normalisedPath(name));
    includeNames.push_back(name);
    if (root.isMember("type")) {
        checkNode(scope, root, true);
    } else if (root.isMember("sprites")) {
        checkSheet(scope, root);
    } else if (const std::vector<std::string> worldOnlyKeys = keytable::worldOnlyKeys();
               std::any_of(worldOnlyKeys.begin(), worldOnlyKeys.end(),
                           [&](const std::string& key) { return root.isMember(key); }) ||
               (root.isMember("children") && root.size() == (root.isMember("size") ? 2u : 1u))) {
        checkWorld(scope, root);
    } else {
        checkNode(scope, root, true);
    }
    includeStack.pop_back();
    includeNames.pop_back();
}

void SceneChecker::checkWorld(const Scope& scope, const Json::Value& world) {
    const std::vector<const KeySpec*> keys = keytable::worldKeys(world);
    Scope worldScope = scope;
    if (const Json::Value* scale = jsonread::member(world, "pixelToMeter")) {
        if (scale->isNumeric() && scale->asDouble() > 0 && std::isfinite(scale->asFloat())) {
            worldScope.pixelToMeter = scale->asFloat();
        }
    }
    checkKeys(worldScope, world, keys, nullptr);
}

void SceneChecker::checkSheet(const Scope& scope, const Json::Value& sheet) {
    const std::vector<const KeySpec*> keys = groupKeys("sheet");
    checkKeys(scope, sheet, keys, nullptr);
}

void SceneChecker::checkNode(const Scope& scope, const Json::Value& description,
                             bool followInclude) {
    if (!description.isObject()) {
        reportWrongType(scope, description, "an object (a node description)");
        return;
    }
    const Json::Value* base = nullptr;
    Scope baseScope = scope;
    bool pushed = false;
    if (const Json::Value* childData = jsonread::member(description, "childData")) {
        const Scope at{scope.source, memberPath(scope.path, "childData"), scope.pixelToMeter};
        if (!followInclude) {
            reportKey(at, *childData,
                      "\"childData\" at the root of an object file is not followed");
        } else if (childData->isString()) {
            const std::string file = childData->asString();
            const std::string key = normalisedPath(file);
            if (std::find(includeStack.begin(), includeStack.end(), key) != includeStack.end()) {
                std::string chain;
                for (const std::string& name : includeNames) {
                    chain += name + " -> ";
                }
                report(at, *childData,
                       "include cycle: " + inQuotes(file) + " includes itself (" + chain + file +
                           ")");
                return;
            }
            std::string failure;
            const Source* included = loadSource(file, failure);
            if (included == nullptr) {
                report(at, *childData, "cannot include " + inQuotes(file) + ": " + failure);
                return;
            }
            if (!included->root.isObject()) {
                report(at, *childData,
                       "included file " + inQuotes(file) + " does not hold an object");
                return;
            }
            includeStack.push_back(key);
            includeNames.push_back(file);
            pushed = true;
            base = &included->root;
            baseScope = Scope{included, "", scope.pixelToMeter};
        } else if (childData->isObject()) {
            base = childData;
            baseScope = at;
        } else {
            reportWrongType(at, *childData, "a file name or an object");
        }
    }

    // The merged description: own keys over the included ones.
    auto effective = [&](const char* key) -> const Json::Value* {
        const Json::Value* own = jsonread::member(description, key);
        if (own != nullptr) {
            return own;
        }
        return base != nullptr ? jsonread::member(*base, key) : nullptr;
    };
    auto effectiveIn = [&](const char* object, const char* key) -> const Json::Value* {
        for (const Json::Value* part : {&description, base}) {
            const Json::Value* inner = part != nullptr ? jsonread::member(*part, object) : nullptr;
            const Json::Value* value = inner != nullptr ? jsonread::member(*inner, key) : nullptr;
            if (value != nullptr) {
                return value;
            }
        }
        return nullptr;
    };

    NodeContext node;
    node.pixelToMeter = scope.pixelToMeter;
    std::string typeName = "node";
    if (const Json::Value* type = effective("type"); type != nullptr && type->isString()) {
        typeName = type->asString();
    }
    node.type = keytable::findNodeType(typeName);
    if (node.type == nullptr) {
        const Json::Value* type = description.isMember("type") ? &description["type"] : nullptr;
        const Scope at =
            type != nullptr
                ? Scope{scope.source, memberPath(scope.path, "type"), scope.pixelToMeter}
                : Scope{baseScope.source, memberPath(baseScope.path, "type"), scope.pixelToMeter};
        std::vector<std::string> names;
        for (const keytable::NodeTypeSpec* spec : keytable::nodeTypes()) {
            names.push_back(spec->name);
        }
        const std::string near = nearestName(typeName, names);
        report(at, type != nullptr ? *type : (*base)["type"],
               "unknown node type " + inQuotes(typeName) +
                   (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
    } else {
        if (const Json::Value* flipped = effective("flipped"); flipped && flipped->isBool()) {
            node.flipped = flipped->asBool();
        }
        if (const Json::Value* type = effectiveIn("body", "type"); type && type->isString()) {
            node.dynamicBody = type->asString() == "dynamic";
        }
        if (const Json::Value* fixed = effectiveIn("body", "fixedRotation");
            fixed && fixed->isBool()) {
            node.fixedRotation = fixed->asBool();
        }
        if (const Json::Value* sheet = effectiveIn("sprite", "sheet")) {
            node.sheetCells = sheetCellCount(*sheet);
        }
        checkNodePart(scope, description, node, false);
        if (base != nullptr) {
            checkNodePart(baseScope, *base, node, true);
        }
    }
    if (pushed) {
        includeStack.pop_back();
        includeNames.pop_back();
    }
}

void SceneChecker::checkNodePart(const Scope& scope, const Json::Value& part,
                                 const NodeContext& node, bool included) {
    if (included) {
        if (const Json::Value* childData = jsonread::member(part, "childData")) {
            reportKey(Scope{scope.source, memberPath(scope.path, "childData"), scope.pixelToMeter},
                      *childData, "\"childData\" inside an included description is not followed");
        }
    }
    checkKeys(scope, part, keytable::keysOfNodeType(*node.type), &node);
}

bool SceneChecker::checkKeys(const Scope& scope, const Json::Value& object,
                             const std::vector<const KeySpec*>& keys, const NodeContext* node) {
    const int before = attempts;
    std::vector<std::string> names;
    for (const KeySpec* key : keys) {
        names.push_back(key->name);
    }
    for (const std::string& name : membersInFileOrder(object)) {
        const Json::Value& value = object[name];
        const Scope at{scope.source, memberPath(scope.path, name), scope.pixelToMeter};
        const auto spec = std::find_if(keys.begin(), keys.end(),
                                       [&](const KeySpec* key) { return key->name == name; });
        if (spec == keys.end() && name == "$schema" && scope.path.empty()) {
            continue; // an editor's schema reference at a file's root
        }
        if (spec == keys.end()) {
            const std::string near = nearestName(name, names);
            reportKey(at, value,
                      "unknown key " + inQuotes(name) +
                          (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
            continue;
        }
        checkValue(at, **spec, value, node);
    }
    return attempts == before;
}

bool SceneChecker::checkNumber(const Scope& scope, const KeySpec& key, const Json::Value& value) {
    const bool whole = key.kind == ValueKind::Integer;
    if (!value.isNumeric() || (whole && !isWholeNumber(value))) {
        if (value.isNumeric()) {
            report(scope, value, "should be a whole number, not " + numberText(value.asDouble()));
        } else {
            reportWrongType(scope, value, whole ? "a whole number" : "a number");
        }
        return false;
    }
    const double number = value.asDouble();
    if (!std::isfinite(static_cast<float>(number)) && !whole) {
        report(scope, value, "number " + numberText(number) + " is out of range");
        return false;
    }
    if (whole && (number < INT32_MIN || number > INT32_MAX)) {
        report(scope, value, "whole number " + numberText(number) + " is out of range");
        return false;
    }
    if (key.range == Range::NonNegative && number < 0) {
        report(scope, value, "should be at least 0, not " + numberText(number));
        return false;
    }
    if (key.range == Range::Positive && !(number > 0)) {
        report(scope, value, "should be above 0, not " + numberText(number));
        return false;
    }
    if (key.name == "particleCount" && number > 100000) {
        report(scope, value, "should be at most 100000, not " + numberText(number));
        return false;
    }
    return true;
}

void SceneChecker::checkPointValue(const Scope& scope, const Json::Value& value, bool allowObject) {
    if (value.isArray()) {
        if (value.size() > 2) {
            report(scope, value,
                   "point has " + std::to_string(value.size()) + " elements, only 2 are read");
        }
        for (Json::ArrayIndex i = 0; i < value.size() && i < 2; ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            if (!value[i].isNumeric()) {
                reportWrongType(at, value[i], "a number");
            } else if (!std::isfinite(value[i].asFloat())) {
                report(at, value[i],
                       "number " + numberText(value[i].asDouble()) + " is out of range");
            }
        }
        return;
    }
    if (value.isObject() && allowObject) {
        for (const std::string& name : membersInFileOrder(value)) {
            const Scope at{scope.source, memberPath(scope.path, name), scope.pixelToMeter};
            if (name != "x" && name != "y") {
                reportKey(at, value[name],
                          "unknown key " + inQuotes(name) + " in a point, use \"x\" and \"y\"");
            } else if (!value[name].isNumeric()) {
                reportWrongType(at, value[name], "a number");
            } else if (!std::isfinite(value[name].asFloat())) {
                report(at, value[name],
                       "number " + numberText(value[name].asDouble()) + " is out of range");
            }
        }
        return;
    }
    reportWrongType(scope, value,
                    allowObject ? "a point [x, y] or {\"x\", \"y\"}" : "an array [x, y]");
}

void SceneChecker::checkColor(const Scope& scope, const Json::Value& value) {
    if (!value.isArray()) {
        reportWrongType(scope, value, "an array [r, g, b, a]");
        return;
    }
    if (value.size() > 4) {
        report(scope, value,
               "colour has " + std::to_string(value.size()) + " elements, only 4 are read");
    }
    for (Json::ArrayIndex i = 0; i < value.size() && i < 4; ++i) {
        const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
        if (!isWholeNumber(value[i])) {
            reportWrongType(at, value[i], "a whole number from 0 to 255");
        } else if (value[i].asDouble() < 0 || value[i].asDouble() > 255) {
            report(at, value[i],
                   "colour channel " + numberText(value[i].asDouble()) + " is outside 0 to 255");
        }
    }
}

void SceneChecker::checkRect(const Scope& scope, const Json::Value& value) {
    if (value.isArray()) {
        if (value.size() != 4) {
            report(scope, value,
                   "rectangle has " + std::to_string(value.size()) +
                       " elements, needs 4: [left, top, width, height]");
        }
        for (Json::ArrayIndex i = 0; i < value.size() && i < 4; ++i) {
            if (!isWholeNumber(value[i])) {
                reportWrongType(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                                value[i], "a whole number");
            }
        }
        return;
    }
    if (value.isObject()) {
        static const std::vector<std::string> names = {"left", "top", "width", "height"};
        for (const std::string& name : membersInFileOrder(value)) {
            const Scope at{scope.source, memberPath(scope.path, name), scope.pixelToMeter};
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                const std::string near = nearestName(name, names);
                reportKey(at, value[name],
                          "unknown key " + inQuotes(name) +
                              (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
            } else if (!isWholeNumber(value[name])) {
                reportWrongType(at, value[name], "a whole number");
            }
        }
        return;
    }
    reportWrongType(scope, value, "a rectangle [left, top, width, height]");
}

bool SceneChecker::checkFileExists(const Scope& scope, const Json::Value& nameValue,
                                   const char* what) {
    if (!nameValue.isString()) {
        reportWrongType(scope, nameValue, "a file name");
        return false;
    }
    const std::string name = nameValue.asString();
    int error = 0;
    if (!checkRegularFile(name, error)) {
        report(scope, nameValue,
               std::string("cannot find ") + what + " " + inQuotes(name) + ": " +
                   std::strerror(error));
        return false;
    }
    if (access(name.c_str(), R_OK) != 0) {
        report(scope, nameValue,
               std::string("cannot read ") + what + " " + inQuotes(name) + ": " +
                   std::strerror(errno));
        return false;
    }
    return true;
}

int SceneChecker::sheetCellCount(const Json::Value& sheet) {
    const Json::Value* root = &sheet;
    if (sheet.isString()) {
        std::string failure;
        const Source* source = loadSource(sheet.asString(), failure);
        if (source == nullptr) {
            return -1;
        }
        root = &source->root;
    }
    if (!root->isObject()) {
        return -1;
    }
    const Json::Value* sprites = jsonread::member(*root, "sprites");
    return sprites != nullptr && sprites->isArray() ? static_cast<int>(sprites->size()) : 0;
}

void SceneChecker::checkValue(const Scope& scope, const KeySpec& key, const Json::Value& value,
                              const NodeContext* node) {
    switch (key.kind) {
    case ValueKind::Boolean:
        if (!value.isBool()) {
            reportWrongType(scope, value, "a boolean");
        }
        return;
    case ValueKind::BooleanOrNumber:
        if (!value.isBool() && !value.isNumeric()) {
            reportWrongType(scope, value, "a boolean or a number");
        }
        return;
    case ValueKind::Number:
    case ValueKind::Integer:
        checkNumber(scope, key, value);
        return;
    case ValueKind::String:
        if (!value.isString()) {
            reportWrongType(scope, value, "a string");
        }
        return;
    case ValueKind::NodeType:
        if (!value.isString()) {
            reportWrongType(scope, value, "a string (a node type)");
        }
        return; // an unknown name is reported with the node
    case ValueKind::Enum: {
        if (!value.isString()) {
            reportWrongType(scope, value, "a string");
            return;
        }
        const std::vector<std::string> values = keytable::enumValues(key);
        const std::string name = value.asString();
        if (std::find(values.begin(), values.end(), name) == values.end()) {
            const std::string near = nearestName(name, values);
            std::string allowed;
            for (const std::string& v : values) {
                allowed += (allowed.empty() ? "" : ", ") + inQuotes(v);
            }
            report(scope, value,
                   "unknown value " + inQuotes(name) +
                       (near.empty() ? ", expected one of " + allowed
                                     : ", did you mean " + inQuotes(near) + "?"));
        }
        return;
    }
    case ValueKind::Point:
        checkPointValue(scope, value, true);
        return;
    case ValueKind::GhostVertex:
        if (!value.isObject() && !value.isNull() && !(value.isArray() && value.empty())) {
            reportWrongType(scope, value, "an object {\"x\", \"y\"}");
        } else if (value.isObject()) {
            checkPointValue(scope, value, true);
        }
        return;
    case ValueKind::Velocity:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array [x, y, spin]");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size() && i < 3; ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            if (!value[i].isNumeric()) {
                reportWrongType(at, value[i], "a number");
            }
        }
        return;
    case ValueKind::Rect:
        checkRect(scope, value);
        return;
    case ValueKind::RectList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of rectangles");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            checkRect(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                      value[i]);
        }
        return;
    case ValueKind::Color:
        checkColor(scope, value);
        return;
    case ValueKind::ColorOrInteger:
        if (value.isNumeric()) {
            if (!isWholeNumber(value)) {
                reportWrongType(scope, value, "a whole number");
            }
            return;
        }
        checkColor(scope, value);
        return;
    case ValueKind::Origin:
        if (value.isString()) {
            const std::string name = value.asString();
            const auto& names = keytable::originNames();
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                const std::string near = nearestName(name, names);
                report(scope, value,
                       "unknown alignment " + inQuotes(name) + " (the centre is used)" +
                           (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
            }
            return;
        }
        if (!value.isArray() && !value.isObject()) {
            reportWrongType(scope, value, "a point or an alignment name");
            return;
        }
        checkPointValue(scope, value, true);
        return;
    case ValueKind::Anchor:
        if (value.isArray() && value.size() == 2 && value[0].isArray()) {
            for (Json::ArrayIndex i = 0; i < 2; ++i) {
                checkPointValue(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                                value[i], true);
            }
            return;
        }
        checkPointValue(scope, value, true);
        return;
    case ValueKind::PointList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of points");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            checkPointValue(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                            value[i], true);
        }
        return;
    case ValueKind::IntegerList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of whole numbers");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            if (!isWholeNumber(value[i])) {
                reportWrongType(at, value[i], "a whole number");
            } else if (node != nullptr && node->sheetCells >= 0 &&
                       (value[i].asDouble() < 0 || value[i].asDouble() >= node->sheetCells)) {
                report(at, value[i],
                       "frame " + numberText(value[i].asDouble()) +
                           " does not exist, the sheet has " + std::to_string(node->sheetCells) +
                           " cells");
            }
        }
        return;
    case ValueKind::TextureFile:
        checkFileExists(scope, value, "image");
        return;
    case ValueKind::FontFile:
        checkFileExists(scope, value, "font");
        return;
    case ValueKind::SoundFile:
        checkFileExists(scope, value, "sound");
        return;
    case ValueKind::Include:
        return; // followed by checkNode
    case ValueKind::SheetRef:
        if (value.isString()) {
            if (checkFileExists(scope, value, "sprite sheet")) {
                std::string failure;
                if (const Source* sheet = loadSource(value.asString(), failure)) {
                    const Scope sheetScope{sheet, "", scope.pixelToMeter};
                    if (sheet->root.isObject()) {
                        checkSheet(sheetScope, sheet->root);
                    } else {
                        reportWrongType(sheetScope, sheet->root, "an object (a sprite sheet)");
                    }
                } else {
                    report(scope, value,
                           "sprite sheet " + inQuotes(value.asString()) +
                               " does not load: " + failure);
                }
            }
        } else if (value.isObject()) {
            checkSheet(scope, value);
        } else {
            reportWrongType(scope, value, "a file name or an object");
        }
        return;
    case ValueKind::ParticleConfig:
        checkParticleConfig(scope, value);
        return;
    case ValueKind::Object: {
        if (!value.isObject()) {
            reportWrongType(scope, value, "an object");
            return;
        }
        const std::vector<const KeySpec*> keys = groupKeys(key.detail);
        checkKeys(scope, value, keys, node);
        if (key.detail == "body" && node != nullptr) {
            if (const Json::Value* shapes = jsonread::member(value, "shapes")) {
                if (shapes->isArray()) {
                    checkShapes(
                        Scope{scope.source, memberPath(scope.path, "shapes"), scope.pixelToMeter},
                        *shapes, *node);
                }
            }
        }
        if (key.detail == "sprite" && node != nullptr) {
            checkSprite(scope, value, *node);
        }
        return;
    }
    case ValueKind::ObjectList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of objects");
        }
        return; // "shapes" are checked with their body
    case ValueKind::ObjectMap: {
        if (!value.isObject()) {
            reportWrongType(scope, value, "an object");
            return;
        }
        const std::vector<const KeySpec*> keys = groupKeys(key.detail);
        for (const std::string& name : membersInFileOrder(value)) {
            const Scope at{scope.source, memberPath(scope.path, name), scope.pixelToMeter};
            const Json::Value& member = value[name];
            if (!member.isObject()) {
                reportWrongType(at, member, "an object");
                continue;
            }
            checkKeys(at, member, keys, node);
            if (!member.isMember("frames")) {
                report(at, member, "animation has no \"frames\"");
            }
        }
        return;
    }
    case ValueKind::NodeList:
        checkNodeList(scope, value);
        return;
    case ValueKind::SpawnTable:
        checkSpawnTable(scope, value, false);
        return;
    case ValueKind::FileList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of file names");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            if (!value[i].isString()) {
                reportWrongType(at, value[i], "a file name");
            } else if (!value[i].asString().empty()) {
                checkObjectFile(at, value[i], true);
            }
        }
        return;
    }
}

void SceneChecker::checkSprite(const Scope& scope, const Json::Value& sprite,
                               const NodeContext& node) {
    if (sprite.isMember("texture")) {
        for (const char* ignored : {"sheet", "index", "animations", "animation"}) {
            if (sprite.isMember(ignored)) {
                reportKey(Scope{scope.source, memberPath(scope.path, ignored), scope.pixelToMeter},
                          sprite[ignored],
                          std::string("\"") + ignored + "\" is ignored when \"texture\" is given");
            }
        }
        return;
    }
    if (sprite.isMember("rect")) {
        reportKey(Scope{scope.source, memberPath(scope.path, "rect"), scope.pixelToMeter},
                  sprite["rect"], "\"rect\" is only read together with \"texture\"");
    }
    const Json::Value* index = jsonread::member(sprite, "index");
    if (index != nullptr && isWholeNumber(*index) && index->asDouble() >= 0 &&
        node.sheetCells >= 0 && index->asDouble() >= node.sheetCells) {
        report(Scope{scope.source, memberPath(scope.path, "index"), scope.pixelToMeter}, *index,
               "cell " + numberText(index->asDouble()) + " does not exist, the sheet has " +
                   std::to_string(node.sheetCells) + " cells");
    }
}

void SceneChecker::checkShapes(const Scope& scope, const Json::Value& shapes,
                               const NodeContext& node) {
    MassCheck mass(node.dynamicBody, node.fixedRotation);
    for (Json::ArrayIndex i = 0; i < shapes.size(); ++i) {
        checkShape(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter}, shapes[i],
                   node, mass);
    }
}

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
    }
    if (!checkKeys(scope, shape, keys, &node) || kind == kinds.end()) {
        return; // the geometry is only judged once its keys are right
    }
    checkGeometry(scope, type, shape, node, mass);
}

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
    const std::unique_ptr<b2Shape> geometry = buildShape(type, shape, {scale, node.flipped});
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

void SceneChecker::checkNodeList(const Scope& scope, const Json::Value& list) {
    if (!list.isArray()) {
        reportWrongType(scope, list, "an array of node descriptions");
        return;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        checkNode(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter}, list[i],
                  true);
    }
}

void SceneChecker::checkSpawnTable(const Scope& scope, const Json::Value& table,
                                   bool followInclude) {
    if (!table.isArray()) {
        reportWrongType(scope, table, "an array of [probability, file] pairs");
        return;
    }
    for (Json::ArrayIndex i = 0; i < table.size(); ++i) {
        const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
        const Json::Value& entry = table[i];
        if (!entry.isArray() || entry.size() != 2) {
            reportWrongType(at, entry, "an array [probability, file]");
            continue;
        }
        const Scope probability{scope.source, elementPath(at.path, 0), scope.pixelToMeter};
        if (!entry[0].isNumeric()) {
            reportWrongType(probability, entry[0], "a number");
        } else if (entry[0].asDouble() < 0) {
            report(probability, entry[0], "probability should be at least 0");
        }
        const Scope file{scope.source, elementPath(at.path, 1), scope.pixelToMeter};
        if (!entry[1].isString()) {
            reportWrongType(file, entry[1], "a file name");
            continue;
        }
        checkObjectFile(file, entry[1], followInclude);
    }
}

void SceneChecker::checkObjectFile(const Scope& scope, const Json::Value& nameValue,
                                   bool followInclude) {
    const std::string name = nameValue.asString();
    int error = 0;
    if (!checkRegularFile(name, error)) {
        report(scope, nameValue,
               "cannot find object file " + inQuotes(name) + ": " + std::strerror(error));
        return;
    }
    const std::string key = normalisedPath(name) + (followInclude ? "+" : "-");
    auto known = objectFileProblems.find(key);
    if (known == objectFileProblems.end()) {
        const int before = attempts;
        objectFileProblems[key] = 0;
        std::string failure;
        const Source* source = loadSource(name, failure);
        if (source == nullptr) {
            report(scope, nameValue,
                   "object file " + inQuotes(name) + " does not load: " + failure);
            objectFileProblems[key] = 1;
            return;
        }
        if (!source->root.isObject()) {
            reportWrongType(Scope{source, "", scope.pixelToMeter}, source->root,
                            "an object (a node description)");
        } else {
            includeStack.push_back(normalisedPath(name));
            includeNames.push_back(name);
            checkNode(Scope{source, "", scope.pixelToMeter}, source->root, followInclude);
            includeStack.pop_back();
            includeNames.pop_back();
        }
        known = objectFileProblems.find(key);
        known->second = attempts - before;
    }
    if (known->second > 0) {
        report(scope, nameValue,
               "object file " + inQuotes(name) + " is not valid (" + std::to_string(known->second) +
                   (known->second == 1 ? " problem)" : " problems)"));
    }
}

void SceneChecker::checkParticleConfig(const Scope& scope, const Json::Value& value) {
    if (!value.isString()) {
        checkNode(scope, value, true);
        return;
    }
    const std::string name = value.asString();
    std::string failure;
    const Source* source = loadSource(name, failure);
    if (source == nullptr) {
        report(scope, value,
               "cannot load particle configuration " + inQuotes(name) + ": " + failure);
        return;
    }
    checkNode(Scope{source, "", scope.pixelToMeter}, source->root, true);
}

} // namespace zeph
