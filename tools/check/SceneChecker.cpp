// Reading files and reporting problems: the file's kind decides which checks run, and
// every problem is placed at the line and column of the value it names.

#include "tools/check/SceneCheckerParts.h"

#include "engine/scene/FileCheck.h"
#include "engine/scene/NormalisedPath.h"
#include "tools/check/JsonTextScan.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <json/reader.h>
#include <map>
#include <unistd.h>

namespace zeph {

using namespace checker;
using keytable::KeySpec;
using keytable::Range;
using keytable::ValueKind;

namespace {

// Larger files are refused unread: no scene comes near, and the text is kept whole.
constexpr std::uintmax_t maxFileBytes = std::uintmax_t{64} * 1024 * 1024;

} // namespace

std::string CheckProblem::text() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
           (warning ? "warning: " : "") + path + ": " + message;
}

SceneChecker::SceneChecker() = default;
SceneChecker::~SceneChecker() = default;

// `attempts` grows for an error even when its text is already known and it is not stored again.
// The text has to be made before the problem is moved into the list.
void SceneChecker::add(CheckProblem problem) {
    if (!problem.warning) {
        ++attempts;
    }
    std::string line = problem.text();
    if (seen.insert(line).second) {
        found.push_back(std::move(problem));
    }
}

// Warnings alone leave this false.
bool SceneChecker::hasErrors() const {
    return std::any_of(found.begin(), found.end(),
                       [](const CheckProblem& problem) { return !problem.warning; });
}

// Files keep the order in which their first problem was found: problems in b.json, a.json and
// b.json give b.json rank 0 and a.json rank 1. Within a file they go by line, then column, and the
// stable sort leaves problems at one position in the order found.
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

// The set answers whether the name is new, the vector keeps the order of first use.
void SceneChecker::noteFile(const std::string& name) {
    if (touchedSet.insert(name).second) {
        touched.push_back(name);
    }
}

// The reporting functions below end here, where an offset becomes a line and column. An empty path
// is shown as (root).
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

// The offset in `at` counts within the text it was parsed from, so `scope` must name that same
// source; a value from an included file needs the included file's scope.
void SceneChecker::report(const Scope& scope, const Json::Value& at, const std::string& message) {
    place(*scope.source, static_cast<std::size_t>(at.getOffsetStart()), scope.path, message, false);
}

// Unlike report(), places the problem at the offset that keyOffset() finds for the value, for
// problems that concern the key.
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

// The problem is placed at the later key and names the earlier one's position in its message. It
// counts as an error, not a warning.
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

// `wanted` is put into the sentence as it is, so it brings its own article, as in "an object".
void SceneChecker::reportWrongType(const Scope& scope, const Json::Value& value,
                                   const std::string& wanted) {
    report(scope, value, "should be " + wanted + ", not " + jsonTypeName(value));
}

// Each file is read once, however often it is named. Whether it parses is decided by the
// engine's own reader (so the checker accepts exactly what the game loads); the tree with
// offsets comes from a reader set to the same features.
const SceneChecker::Source* SceneChecker::loadSource(const std::string& name,
                                                     std::string& failure) {
    // A null entry stands for a file that failed before. Its reason comes from `loadFailures`, so
    // each caller gets the same answer without another read or another report.
    auto known = sources.find(name);
    if (known != sources.end()) {
        failure = known->second ? "" : loadFailures[name];
        return known->second.get();
    }
    noteFile(name);
    // The entry exists from here on and stays null until the whole load has succeeded, so each
    // failing return below leaves a remembered failure behind.
    std::unique_ptr<Source>& slot = sources[name];
    std::string& remembered = loadFailures[name];
    RegularFile file;
    int error = 0;
    std::string text;
    // The size is tested before reading and again afterwards, as a file can grow in between.
    // Reading may go one byte past the limit, which tells a file of exactly 64 MiB from a larger
    // one. An `error` still at 0 is taken to mean the size.
    if (!file.open(name, error) || file.size() > maxFileBytes ||
        !file.read(text, maxFileBytes + 1, error) || text.size() > maxFileBytes) {
        failure = error != 0 ? openFailureText(name, error) : "the file is too large";
        remembered = failure;
        return nullptr;
    }
    auto source = std::make_unique<Source>();
    source->name = name;
    source->text = std::move(text);
    // Offsets at which lines begin: for "ab", a newline and "cd" they are 0 and 3.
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
    // JsonCpp can throw while parsing, for instance when values are nested too deeply. That counts
    // as a rejection too, and the list of errors may then be empty, which is why it is tested
    // below.
    try {
        accepted = judge.parse(source->text, judged, true);
    } catch (const Json::Exception&) {
        accepted = false;
    }
    if (!accepted) {
        const std::vector<Json::Reader::StructuredError> errors = judge.getStructuredErrors();
        // Built by hand because place() needs a finished Source for its name and position. Only
        // the first error is reported, since later ones often follow from it.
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
        // checkFile() compares against this exact text to know that the problem has been reported
        // already; change both together.
        failure = "it is not valid JSON";
        remembered = failure;
        return nullptr;
    }
    // The tree with offsets, read with the same features as the engine's reader.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    // With this off the root may be any value, so a file that holds just an array or a number
    // loads, and checkFile() reports its type.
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
    // From here the source belongs to the cache and `source` is empty, hence the use of `slot`.
    // The scan for duplicate keys needs text that has parsed, so it comes last, and it runs once
    // per file.
    slot = std::move(source);
    reportDuplicateKeys(*slot);
    return slot.get();
}

// A folder is searched with its subfolders for names ending in .json; a file named directly is
// checked whatever its extension.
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
        // Directory iteration has no fixed order, so sorting makes the order of checks, and with
        // it that of the problems, repeatable.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            checkFile(file);
        }
    } else {
        checkFile(path);
    }
    sortProblems();
}

// A file's kind decides its checks, as it does for the engine: "type" makes a node
// description, "sprites" a sheet, a World's own keys a scene.
void SceneChecker::checkFile(const std::string& name) {
    std::string failure;
    const Source* source = loadSource(name, failure);
    if (source == nullptr) {
        // A syntax error was added by loadSource() with its position. The other failures have only
        // a reason so far and are reported here.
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
    // Paths grow from the empty root path. The default scale holds unless checkWorld() finds a
    // usable one in the file.
    const Scope scope{source, "", kDefaultPixelToMeter};
    if (!root.isObject()) {
        reportWrongType(scope, root, "an object");
        return;
    }
    // The file itself is being loaded: including it again from below is a cycle.
    includeStack.push_back(normalisedPath(name));
    // Both stacks are pushed and popped together, so an index means the same file in each: one
    // holds the normalised path, the other the name as given.
    includeNames.push_back(name);
    // Tested first, so a description with a "type" stays a node even when it also holds "sprites"
    // or one of the World's keys.
    if (root.isMember("type")) {
        checkNode(scope, root, true);
    } else if (root.isMember("sprites")) {
        checkSheet(scope, root);
    } else if (const std::vector<std::string> worldOnlyKeys = keytable::worldOnlyKeys();
               std::any_of(worldOnlyKeys.begin(), worldOnlyKeys.end(),
                           [&](const std::string& key) { return root.isMember(key); }) ||
               (root.isMember("children") && root.size() == (root.isMember("size") ? 2u : 1u))) {
        // Without a World key, "children" alone or with just "size" is enough: a root holding
        // those two has 2 members, as required. "children" beside some other key gives 2 where 1
        // is wanted, and the file is taken for a node.
        checkWorld(scope, root);
    } else {
        // Nothing tells the kind, as with an empty object, so the node checks decide what is
        // wrong.
        checkNode(scope, root, true);
    }
    // The early returns all come before the pushes, so the stacks are balanced again here.
    includeStack.pop_back();
    includeNames.pop_back();
}

// The root World. The outlines of its children's bodies are gathered first, so that a light
// among them can be checked against shadow casters that come after it in the file.
void SceneChecker::checkWorld(const Scope& scope, const Json::Value& world) {
    const std::vector<const KeySpec*> keys = keytable::worldKeys(world);
    Scope worldScope = scope;
    if (const Json::Value* scale = jsonread::member(world, "pixelToMeter")) {
        // A scale that cannot be used leaves the inherited one in place, so later sizes are still
        // computed with a sensible number. The finite test is made on the float because 1e300 is
        // fine as a double but too large for a float.
        if (scale->isNumeric() && scale->asDouble() > 0 && std::isfinite(scale->asFloat())) {
            worldScope.pixelToMeter = scale->asFloat();
        }
    }
    // Bodies of the root's children that block light, for the lights beside them.
    worldOutlines.clear();
    // Set only while a World with an array of children is being checked; it points into the
    // source's JSON tree.
    worldChildren = jsonread::member(world, "children");
    if (worldChildren != nullptr && worldChildren->isArray()) {
        for (const Json::Value& child : *worldChildren) {
            if (!child.isObject()) {
                continue;
            }
            // The description a child builds on: the root of the file that "childData" names, or
            // the object given inline. It stays null when there is none or the file does not load.
            // Loading here costs no second read later, since loadSource() keeps the result.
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
            // No outline means that this child adds nothing to the list of light blockers.
            if (std::unique_ptr<Outline> outline = outlineOf(parts, node)) {
                worldOutlines.push_back(std::move(outline));
            }
        }
    } else {
        worldChildren = nullptr;
    }
    // The checks of the children run inside this call, so the outlines must be complete before it
    // and may be dropped only after it. Clearing them keeps one scene's bodies out of the next
    // file's checks.
    checkKeys(worldScope, world, keys, nullptr);
    worldOutlines.clear();
    worldChildren = nullptr;
}

// A file a key names (image, font, sound) that the engine opens later, at run time.
bool SceneChecker::checkFileExists(const Scope& scope, const Json::Value& nameValue,
                                   const char* what) {
    // True only when the value is a string that names a regular file this process may read;
    // otherwise one problem has been reported at the value.
    if (!nameValue.isString()) {
        reportWrongType(scope, nameValue, "a file name");
        return false;
    }
    const std::string name = nameValue.asString();
    // Noted before the tests, so missing and unreadable files are among the touched ones too.
    noteFile(name);
    int error = 0;
    if (!checkRegularFile(name, error)) {
        report(scope, nameValue,
               std::string("cannot find ") + what + " " + inQuotes(name) + ": " +
                   openFailureText(name, error));
        return false;
    }
    // A file can exist and still deny reading, so permission is asked for separately.
    if (access(name.c_str(), R_OK) != 0) {
        report(scope, nameValue,
               std::string("cannot read ") + what + " " + inQuotes(name) + ": " +
                   std::strerror(errno));
        return false;
    }
    return true;
}

// Follows the order of checkFile(): "type" rules out the other kinds, then "sprites" comes before
// the World's keys. The result is a phrase with its article, or "" when no key points to another
// kind, which includes a root with only "size" and "children".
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

} // namespace zeph
