#include "tools/check/SceneChecker.h"

#include "engine/nodes/LightNode.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NormalisedPath.h"
#include "engine/scene/OriginAlignment.h"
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
#include <set>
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

// A key given twice in one object: JsonCpp keeps the last value.
struct DuplicateKey {
    std::size_t offset;      // of the later key's opening quote
    std::size_t firstOffset; // of the earlier one's
    std::string path;        // of the key
    std::string key;
};

// Scans JSON text (comments allowed) for keys that occur twice in one object. The text has
// parsed already, so the scan only has to follow its structure.
std::vector<DuplicateKey> duplicateKeys(const std::string& text) {
    struct Frame {
        bool object;
        std::string path;
        std::map<std::string, std::size_t> keys;
        std::string key; // the member whose value comes next
        Json::ArrayIndex index = 0;
        bool expectKey = true;
    };
    std::vector<Frame> stack;
    std::vector<DuplicateKey> found;
    auto valuePath = [&]() -> std::string {
        if (stack.empty()) {
            return "";
        }
        const Frame& top = stack.back();
        return top.object ? memberPath(top.path, top.key) : elementPath(top.path, top.index);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const std::size_t end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (c == '"') {
            const std::size_t start = i;
            std::string content;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    content += text[i];
                    ++i;
                }
                content += text[i];
            }
            ++i;
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                Frame& top = stack.back();
                const auto known = top.keys.find(content);
                if (known != top.keys.end()) {
                    found.push_back({start, known->second, memberPath(top.path, content), content});
                    known->second = start;
                } else {
                    top.keys.emplace(content, start);
                }
                top.key = content;
                top.expectKey = false;
            }
        } else if (c == '{' || c == '[') {
            std::string path = valuePath();
            stack.push_back(Frame{c == '{', std::move(path), {}, "", 0, true});
            ++i;
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) {
                stack.pop_back();
            }
            ++i;
        } else if (c == ',') {
            if (!stack.empty()) {
                if (stack.back().object) {
                    stack.back().expectKey = true;
                } else {
                    ++stack.back().index;
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
    return found;
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The file `name` that is missing would name if letter case did not count (a scene written on a
// system whose file names ignore case), spelt as it exists; "" when there is none.
std::string sameNameButForCase(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path wanted(name);
    fs::path found = wanted.root_path();
    std::error_code error;
    for (const fs::path& part : wanted.relative_path()) {
        const fs::path exact = found / part;
        if (fs::exists(exact, error)) {
            found = exact;
            continue;
        }
        const fs::path folder = found.empty() ? fs::path(".") : found;
        const std::string lower = lowerCase(part.string());
        fs::path match;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (lowerCase(it->path().filename().string()) == lower) {
                match = it->path().filename();
                break;
            }
        }
        if (match.empty()) {
            return std::string();
        }
        found /= match;
    }
    return found.generic_string() != wanted.generic_string() ? found.generic_string()
                                                             : std::string();
}

// The system's text for `error` met opening `name`; when the file is missing but one exists
// whose name differs only in letter case, that file is named too.
std::string openFailureText(const std::string& name, int error) {
    std::string text = std::strerror(error);
    if (error == ENOENT && !name.empty()) {
        const std::string existing = sameNameButForCase(name);
        if (!existing.empty()) {
            text += "; there is " + inQuotes(existing) + ", whose name differs only in letter case";
        }
    }
    return text;
}

// The last character of `line` that is not blank and not in a "//" comment, or '\0'.
char lastCodeCharacter(const std::string& line) {
    std::size_t end = line.size();
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (inString && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            inString = !inString;
        } else if (!inString && line.compare(i, 2, "//") == 0) {
            end = i;
            break;
        }
    }
    while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1]))) {
        --end;
    }
    return end > 0 ? line[end - 1] : '\0';
}

// For a parse error at `offset` of `text` where a value or key stands first on its line: the
// number (from 1) of the nearest line above that is not blank, when it ends with a value and no
// comma; else 0. A comma missing at the end of a line shows only where the parser meets the
// next line's first token (a closing bracket there means something else is missing).
int lineThatMayLackAComma(const std::string& text, std::size_t offset) {
    if (offset >= text.size() || text[offset] == '}' || text[offset] == ']') {
        return 0;
    }
    std::size_t start = offset;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) {
        --start;
    }
    if (start == 0 || text[start - 1] != '\n') {
        return 0;
    }
    int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(start),
                                           '\n')); // the line above, from 1
    std::size_t lineEnd = start - 1;
    while (line > 0) {
        const std::size_t lineStart = text.rfind('\n', lineEnd == 0 ? 0 : lineEnd - 1);
        const std::size_t from = lineStart == std::string::npos || lineEnd == 0 ? 0 : lineStart + 1;
        const char last = lastCodeCharacter(text.substr(from, lineEnd - from));
        if (last != '\0') {
            const bool endsAValue = last == '"' || last == '}' || last == ']' ||
                                    std::isalnum(static_cast<unsigned char>(last)) || last == '.';
            return endsAValue ? line : 0;
        }
        if (from == 0) {
            return 0;
        }
        lineEnd = from - 1;
        --line;
    }
    return 0;
}

// What the engine does with a string outside an Enum key's list, and what the list is called.
struct EnumMeaning {
    const char* values;
    const char* noun;
    const char* consequence;
};

const EnumMeaning* enumMeaning(const std::string& values) {
    static const EnumMeaning meanings[] = {
        {"dynamic|static|kinematic", "body type", "the engine makes the body static"},
        {"revolute|distance|weld", "joint type", "the engine makes no joint"},
        {"box|polygon|circle|edge|chain", "shape type", "the engine skips the shape"},
        {"left|center|right", "alignment", "the text stays left-aligned"},
    };
    for (const EnumMeaning& meaning : meanings) {
        if (values == meaning.values) {
            return &meaning;
        }
    }
    return nullptr;
}

std::string quotedList(const std::vector<std::string>& values) {
    std::string list;
    for (const std::string& value : values) {
        list += (list.empty() ? "" : ", ") + inQuotes(value);
    }
    return list;
}

} // namespace

std::string CheckProblem::text() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
           (warning ? "warning: " : "") + path + ": " + message;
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
    if (bestDistance <= allowed && bestDistance < name.size()) {
        return best;
    }
    // A name cut short ("particles" for "particlesystem"), when only one candidate starts so.
    std::string prefixed;
    if (name.size() >= 4) {
        for (const std::string& candidate : candidates) {
            if (lowerCase(candidate).rfind(lowerCase(name), 0) == 0) {
                if (!prefixed.empty()) {
                    return std::string();
                }
                prefixed = candidate;
            }
        }
    }
    return prefixed;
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
    int sheetCells = -1;                    // cells of the sprite's sheet, -1 when unknown
    std::set<std::string> animations;       // names in the merged "animations"
    const Json::Value* animation = nullptr; // the "animation" the loader reads, if any
};

struct SceneChecker::NodeParts {
    const Json::Value* own;
    const Json::Value* base; // null without an include
    Scope ownScope;
    Scope baseScope;

    // The value the loader reads for `key` (the own one wins), and where it stands.
    const Json::Value* find(const char* key, Scope& where) const {
        if (const Json::Value* value = jsonread::member(*own, key)) {
            where = Scope{ownScope.source, memberPath(ownScope.path, key), ownScope.pixelToMeter};
            return value;
        }
        if (base != nullptr) {
            if (const Json::Value* value = jsonread::member(*base, key)) {
                where = Scope{baseScope.source, memberPath(baseScope.path, key),
                              baseScope.pixelToMeter};
                return value;
            }
        }
        return nullptr;
    }
    // The value of `key` inside the merged object `object`.
    const Json::Value* findIn(const char* object, const char* key) const {
        for (const Json::Value* part : {own, base}) {
            const Json::Value* inner = part != nullptr ? jsonread::member(*part, object) : nullptr;
            const Json::Value* value =
                inner != nullptr && inner->isObject() ? jsonread::member(*inner, key) : nullptr;
            if (value != nullptr) {
                return value;
            }
        }
        return nullptr;
    }
};

struct SceneChecker::Outline {
    std::vector<std::unique_ptr<ShapeGeometry>> shapes; // metres, relative to the body origin
    b2Transform transform;                              // of the body in the World, at load
    b2Vec2 origin;                                      // the node's origin, metres
    bool originKnown = true;

    bool contains(const b2Transform& at, const b2Vec2& point) const {
        return std::any_of(shapes.begin(), shapes.end(), [&](const auto& geometry) {
            const b2Shape* s = geometry->get();
            return s->GetType() != b2Shape::e_edge && s->GetType() != b2Shape::e_chain &&
                   s->TestPoint(at, point);
        });
    }
};

namespace {

// A point value read as the loader reads it; false when it is not a point.
bool readPoint(const Json::Value* value, b2Vec2& point) {
    if (value == nullptr) {
        return false;
    }
    if (value->isArray()) {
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

SceneChecker::SceneChecker() = default;
SceneChecker::~SceneChecker() = default;

void SceneChecker::add(CheckProblem problem) {
    if (!problem.warning) {
        ++attempts;
    }
    std::string line = problem.text();
    if (seen.insert(line).second) {
        found.push_back(std::move(problem));
    }
}

bool SceneChecker::hasErrors() const {
    return std::any_of(found.begin(), found.end(),
                       [](const CheckProblem& problem) { return !problem.warning; });
}

void SceneChecker::sortProblems() {
    std::map<std::string, std::size_t> fileRank;
    for (const CheckProblem& problem : found) {
        fileRank.emplace(problem.file, fileRank.size());
    }
    std::stable_sort(found.begin(), found.end(), [&](const CheckProblem& a, const CheckProblem& b) {
        const std::size_t rankA = fileRank[a.file];
        const std::size_t rankB = fileRank[b.file];
        if (rankA != rankB) {
            return rankA < rankB;
        }
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

void SceneChecker::noteFile(const std::string& name) {
    if (touchedSet.insert(name).second) {
        touched.push_back(name);
    }
}

void SceneChecker::place(const Source& source, std::size_t offset, const std::string& path,
                         const std::string& message, bool warning) {
    CheckProblem problem;
    problem.file = source.name;
    source.position(offset, problem.line, problem.column);
    problem.path = path.empty() ? "(root)" : path;
    problem.message = message;
    problem.warning = warning;
    add(std::move(problem));
}

void SceneChecker::report(const Scope& scope, const Json::Value& at, const std::string& message) {
    place(*scope.source, static_cast<std::size_t>(at.getOffsetStart()), scope.path, message, false);
}

void SceneChecker::reportKey(const Scope& scope, const Json::Value& at,
                             const std::string& message) {
    place(*scope.source, scope.source->keyOffset(static_cast<std::size_t>(at.getOffsetStart())),
          scope.path, message, false);
}

void SceneChecker::warn(const Scope& scope, const Json::Value& at, const std::string& message) {
    place(*scope.source, static_cast<std::size_t>(at.getOffsetStart()), scope.path, message, true);
}

void SceneChecker::warnKey(const Scope& scope, const Json::Value& at, const std::string& message) {
    place(*scope.source, scope.source->keyOffset(static_cast<std::size_t>(at.getOffsetStart())),
          scope.path, message, true);
}

void SceneChecker::reportDuplicateKeys(const Source& source) {
    for (const DuplicateKey& duplicate : duplicateKeys(source.text)) {
        int line = 0;
        int column = 0;
        source.position(duplicate.firstOffset, line, column);
        place(source, duplicate.offset, duplicate.path,
              "key " + inQuotes(duplicate.key) + " is given twice in one object (first at " +
                  std::to_string(line) + ":" + std::to_string(column) +
                  "); only this last value is used",
              false);
    }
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
    noteFile(name);
    std::unique_ptr<Source>& slot = sources[name];
    std::string& remembered = loadFailures[name];
    RegularFile file;
    int error = 0;
    std::string text;
    if (!file.open(name, error) || file.size() > maxFileBytes ||
        !file.read(text, maxFileBytes + 1, error) || text.size() > maxFileBytes) {
        failure = error != 0 ? openFailureText(name, error) : "the file is too large";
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
            const auto offset = static_cast<std::size_t>(errors.front().offset_start);
            source->position(offset, problem.line, problem.column);
            problem.message += ": " + errors.front().message;
            if (const int before = lineThatMayLackAComma(source->text, offset); before > 0) {
                problem.message +=
                    " (line " + std::to_string(before) + " may lack a comma at its end)";
            }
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
    reportDuplicateKeys(*slot);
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
    } else {
        checkFile(path);
    }
    sortProblems();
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
    // Bodies of the root's children that block light, for the lights beside them.
    worldOutlines.clear();
    worldChildren = jsonread::member(world, "children");
    if (worldChildren != nullptr && worldChildren->isArray()) {
        for (const Json::Value& child : *worldChildren) {
            if (!child.isObject()) {
                continue;
            }
            const Json::Value* base = nullptr;
            const Json::Value* childData = jsonread::member(child, "childData");
            std::string failure;
            if (childData != nullptr && childData->isString()) {
                const Source* included = loadSource(childData->asString(), failure);
                base = included != nullptr && included->root.isObject() ? &included->root : nullptr;
            } else if (childData != nullptr && childData->isObject()) {
                base = childData;
            }
            NodeContext node;
            node.pixelToMeter = worldScope.pixelToMeter;
            const NodeParts parts{&child, base, worldScope, worldScope};
            Scope where = worldScope;
            if (const Json::Value* flipped = parts.find("flipped", where);
                flipped != nullptr && flipped->isBool()) {
                node.flipped = flipped->asBool();
            }
            if (std::unique_ptr<Outline> outline = outlineOf(parts, node)) {
                worldOutlines.push_back(std::move(outline));
            }
        }
    } else {
        worldChildren = nullptr;
    }
    checkKeys(worldScope, world, keys, nullptr);
    worldOutlines.clear();
    worldChildren = nullptr;
}

std::unique_ptr<SceneChecker::Outline> SceneChecker::outlineOf(const NodeParts& parts,
                                                               const NodeContext& node) {
    Scope where = parts.ownScope;
    const Json::Value* opaque = parts.find("opaque", where);
    const Json::Value* body = parts.find("body", where);
    const Json::Value* shapes = parts.findIn("body", "shapes");
    if (opaque == nullptr || !opaque->isBool() || opaque->asBool() || body == nullptr ||
        !body->isObject() || shapes == nullptr || !shapes->isArray()) {
        return nullptr;
    }
    const float scale = node.pixelToMeter;
    auto outline = std::make_unique<Outline>();
    {
        DiagnosticsCapture quiet;
        for (const Json::Value& shape : *shapes) {
            if (!shape.isObject()) {
                continue;
            }
            const Json::Value& type = shape["type"];
            const std::string name = type.isNull() ? "box" : type.isString() ? type.asString() : "";
            auto geometry = std::make_unique<ShapeGeometry>();
            if (buildShape(name, shape, {scale, node.flipped}, *geometry) != nullptr) {
                outline->shapes.push_back(std::move(geometry));
            }
        }
    }
    if (outline->shapes.empty()) {
        return nullptr;
    }
    b2Vec2 position(0.f, 0.f);
    if (!readPoint(parts.find("position", where), position)) {
        readPoint(parts.findIn("body", "position"), position);
    }
    float degrees = 0.f;
    const Json::Value* rotation = parts.find("rotation", where);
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
        if (readPoint(value, origin)) {
            // a point, in pixels
        } else if (readPoint(parts.find("size", where), size)) {
            const OriginPoint aligned =
                alignedOrigin(originAlignmentFromName(value->isString() ? value->asString() : ""),
                              size.x, size.y, OriginPoint{0.f, 0.f});
            origin.Set(aligned.x, aligned.y);
        } else {
            outline->originKnown = false; // a sprite's size comes from its picture
        }
    }
    outline->origin.Set(pixelsToMetres(origin.x, scale), pixelsToMetres(origin.y, scale));
    return outline;
}

void SceneChecker::checkLightPlace(const NodeParts& parts) {
    Scope positionAt = parts.ownScope;
    const Json::Value* positionValue = parts.find("position", positionAt);
    b2Vec2 position(0.f, 0.f);
    if (positionValue != nullptr && !readPoint(positionValue, position)) {
        return;
    }
    const float scale = parts.ownScope.pixelToMeter;
    const b2Vec2 metres(pixelsToMetres(position.x, scale), pixelsToMetres(position.y, scale));
    bool inside = false;
    // A light among a blocking body's children sits in that body's frame.
    const Outline* parent = outlineStack.empty() ? nullptr : outlineStack.back().get();
    if (parent != nullptr && parent->originKnown) {
        b2Transform identity;
        identity.SetIdentity();
        inside = parent->contains(identity, metres - parent->origin);
    }
    // A light beside bodies in the scene's root sits in the World's frame, as they do.
    if (nextIsWorldChild) {
        for (const std::unique_ptr<Outline>& outline : worldOutlines) {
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
            if (const std::string kind = otherFileKind(included->root); !kind.empty()) {
                // The mistake is the include, not the file, which may be right as what it is.
                report(at, *childData,
                       "included file " + inQuotes(file) + " is " + kind +
                           ", not a node description" +
                           (kind == "a sprite sheet"
                                ? " (name it in \"sprite\": { \"sheet\": \"" + file + "\" })"
                                : ""));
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
                   (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?") +
                   " (the types are " + quotedList(names) + ")");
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
        // The animations of the merged sprite: its "animations" objects are merged by name.
        for (const Json::Value* part : {&description, base}) {
            const Json::Value* sprite =
                part != nullptr ? jsonread::member(*part, "sprite") : nullptr;
            const Json::Value* animations = sprite != nullptr && sprite->isObject()
                                                ? jsonread::member(*sprite, "animations")
                                                : nullptr;
            if (animations != nullptr && animations->isObject()) {
                for (const std::string& name : animations->getMemberNames()) {
                    node.animations.insert(name);
                }
            }
        }
        node.animation = effectiveIn("sprite", "animation");
        const NodeParts parts{&description, base, scope, baseScope};
        if (std::find(node.type->groups.begin(), node.type->groups.end(), "light-node") !=
            node.type->groups.end()) {
            checkLightPlace(parts);
        }
        nextIsWorldChild = false;
        outlineStack.push_back(outlineOf(parts, node));
        checkNodePart(scope, description, node, false);
        if (base != nullptr) {
            checkNodePart(baseScope, *base, node, true);
        }
        outlineStack.pop_back();
        checkMergedNode(parts, node);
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
    int unknownKeys = 0;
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
            const int reported = attempts;
            reportKey(at, value,
                      "unknown key " + inQuotes(name) +
                          (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
            unknownKeys += attempts - reported;
            continue;
        }
        checkValue(at, **spec, value, node);
    }
    return attempts - unknownKeys == before;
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
    if (number > key.maximum) {
        report(scope, value,
               "should be at most " + numberText(key.maximum) + ", not " + numberText(number));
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

namespace {

// Whether the channels a colour's reader takes (up to four) are all numbers from 0 to 1 and one
// of them is more than 0: a colour written as a graphics program's fractions, where the engine
// reads whole numbers from 0 to 255 ([ 1, 0.5, 0 ] is nearly black to it).
bool looksWrittenFrom0To1(const Json::Value& color) {
    bool lit = false;
    for (Json::ArrayIndex i = 0; i < color.size() && i < 4; ++i) {
        if (!color[i].isNumeric() || !(color[i].asDouble() >= 0 && color[i].asDouble() <= 1)) {
            return false;
        }
        lit = lit || color[i].asDouble() > 0;
    }
    return lit;
}

// "[ a, b, c ]" from the channels of `color` (up to four), each made by `channel`.
template <typename Channel> std::string channelList(const Json::Value& color, Channel channel) {
    std::string text;
    for (Json::ArrayIndex i = 0; i < color.size() && i < 4; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(channel(color[i].asDouble()));
    }
    return "[ " + text + " ]";
}

} // namespace

void SceneChecker::checkColor(const Scope& scope, const Json::Value& value) {
    if (!value.isArray()) {
        reportWrongType(scope, value, "an array [r, g, b, a]");
        return;
    }
    if (value.size() > 4) {
        report(scope, value,
               "colour has " + std::to_string(value.size()) + " elements, only 4 are read");
    }
    if (looksWrittenFrom0To1(value)) {
        // One line for the whole colour: an error when the engine drops fractions from it, a
        // warning when it takes it as written (ones and zeros).
        bool fractions = false;
        for (Json::ArrayIndex i = 0; i < value.size() && i < 4; ++i) {
            fractions = fractions || !isWholeNumber(value[i]);
        }
        const std::string read =
            channelList(value, [](double channel) { return static_cast<int>(channel); });
        const std::string meant = channelList(
            value, [](double channel) { return static_cast<int>(std::lround(channel * 255)); });
        const std::string message =
            "colour looks written from 0 to 1, but its channels are whole numbers from 0 to 255: "
            "the engine reads " +
            read +
            ", nearly black or transparent; for the colour meant "
            "write " +
            meant;
        if (fractions) {
            report(scope, value, message);
        } else {
            warn(scope, value, message);
        }
        return;
    }
    for (Json::ArrayIndex i = 0; i < value.size() && i < 4; ++i) {
        const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
        const Json::Value& channel = value[i];
        if (!channel.isNumeric()) {
            reportWrongType(at, channel, "a whole number from 0 to 255");
        } else if (!isWholeNumber(channel)) {
            report(at, channel,
                   "colour channel " + numberText(channel.asDouble()) +
                       " is not a whole number: channels are whole numbers from 0 to 255");
        } else if (channel.asDouble() < 0 || channel.asDouble() > 255) {
            report(at, channel,
                   "colour channel " + numberText(channel.asDouble()) + " is outside 0 to 255");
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
    noteFile(name);
    int error = 0;
    if (!checkRegularFile(name, error)) {
        report(scope, nameValue,
               std::string("cannot find ") + what + " " + inQuotes(name) + ": " +
                   openFailureText(name, error));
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
            const EnumMeaning* meaning = enumMeaning(key.detail);
            report(scope, value,
                   std::string("unknown ") + (meaning != nullptr ? meaning->noun : "value") + " " +
                       inQuotes(name) +
                       (meaning != nullptr ? std::string(" (") + meaning->consequence + ")"
                                           : std::string()) +
                       (near.empty() ? ", expected one of " + quotedList(values)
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
            } else if (key.name == "ambient") {
                const long long n = static_cast<long long>(value.asDouble()) & 0xFF;
                warn(scope, value,
                     "one number n makes the ambient colour (0, 0, n, 0), here (0, 0, " +
                         std::to_string(n) + ", 0), a dim blue; for a grey write [ " +
                         std::to_string(n) + ", " + std::to_string(n) + ", " + std::to_string(n) +
                         " ]");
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
                    if (sheet->root.isObject() && !sheet->root.isMember("sprites") &&
                        (sheet->root.isMember("type") || sheet->root.isMember("children"))) {
                        report(scope, value,
                               "sprite sheet " + inQuotes(value.asString()) +
                                   " is a node description, not a sprite sheet");
                    } else if (sheet->root.isObject()) {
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
    const Json::Value* animation = jsonread::member(sprite, "animation");
    if (animation != nullptr && animation == node.animation && animation->isString() &&
        node.sheetCells > 0 && node.animations.count(animation->asString()) == 0) {
        const std::vector<std::string> names(node.animations.begin(), node.animations.end());
        const std::string near = nearestName(animation->asString(), names);
        report(Scope{scope.source, memberPath(scope.path, "animation"), scope.pixelToMeter},
               *animation,
               "animation " + inQuotes(animation->asString()) + " is not among the sprite's " +
                   (names.empty() ? std::string("animations (it has none)")
                                  : "animations " + quotedList(names)) +
                   (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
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

void SceneChecker::checkNodeList(const Scope& scope, const Json::Value& list) {
    if (!list.isArray()) {
        reportWrongType(scope, list, "an array of node descriptions");
        return;
    }
    const bool worldList = &list == worldChildren;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        nextIsWorldChild = worldList;
        checkNode(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter}, list[i],
                  true);
        nextIsWorldChild = false;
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
    noteFile(name);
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
        } else if (const std::string kind = otherFileKind(source->root); !kind.empty()) {
            report(scope, nameValue,
                   "object file " + inQuotes(name) + " is " + kind + ", not a node description");
            objectFileProblems[key] = 0;
            return;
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
    const Json::Value* description = &value;
    Scope at = scope;
    if (value.isString()) {
        const std::string name = value.asString();
        std::string failure;
        const Source* source = loadSource(name, failure);
        if (source == nullptr) {
            report(scope, value,
                   "cannot load particle configuration " + inQuotes(name) + ": " + failure);
            return;
        }
        if (const std::string kind = otherFileKind(source->root); !kind.empty()) {
            report(scope, value,
                   "particle configuration " + inQuotes(name) + " is " + kind +
                       ", not a node description");
            return;
        }
        description = &source->root;
        at = Scope{source, "", scope.pixelToMeter};
    }
    const int before = attempts;
    checkNode(at, *description, true);
    if (attempts == before && description->isObject() && !mergedHas(*description, "body")) {
        report(scope, value,
               "the particle configuration has no \"body\": the system makes no particles "
               "(\"Particle doesnt have a body.\")");
    }
}

std::string SceneChecker::otherFileKind(const Json::Value& root) {
    if (!root.isObject() || root.isMember("type")) {
        return "";
    }
    if (root.isMember("sprites")) {
        return "a sprite sheet";
    }
    for (const std::string& key : keytable::worldOnlyKeys()) {
        if (root.isMember(key)) {
            return "a scene file";
        }
    }
    return "";
}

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
        description = &source->root;
    }
    // Without a body there are no particles (reported on its own).
    return mergedHas(*description, "despawn") && mergedHas(*description, "body");
}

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
            degrees = 360.f;
        }
        if (radiusUsable && openingUsable) {
            const float opening = std::fmin(degreesToRadians(degrees), 6.2831855f);
            const std::uint32_t rim = LightNode::segmentCountFor(radius, opening);
            const double wanted = static_cast<double>(radius) * 0.05 * opening;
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
