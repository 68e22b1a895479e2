#pragma once

#include "tools/check/CheckText.h"
#include "tools/check/KeyTable.h"

#include <json/value.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zeph {

class MassCheck;

// One problem found in a file: where it is, the JSON path of the key and what is wrong. An
// error is something the engine refuses, skips or replaces; a warning is a value the engine
// takes as written that is probably not what was meant.
struct CheckProblem {
    std::string file;
    int line = 1;
    int column = 1;
    std::string path; // "children[2].body.shapes[0]"; "(root)" for the file's root value
    std::string message;
    bool warning = false;

    // "file:line:column: path: message" for an error,
    // "file:line:column: warning: path: message" for a warning.
    std::string text() const;
};

// Checks scene files, and every file they include or name, against the key table without
// opening a window or loading a texture. Files are named and resolved as the engine's loaders
// name them: relative to the working directory, unchanged.
//
// The work is split by concern: SceneChecker.cpp reads files and places problems, and
// SceneCheckerNodes, -Values, -Sprites, -Bodies and -WholeNode.cpp check node descriptions,
// single values, sprites and sheets, bodies' shapes, and the rules that need a whole merged node.
class SceneChecker {
public:
    SceneChecker();
    ~SceneChecker();
    SceneChecker(const SceneChecker&) = delete;
    SceneChecker& operator=(const SceneChecker&) = delete;

    // Checks a file, or every *.json below a directory (each recognised by its kind: scene,
    // node description, sprite sheet).
    void checkPath(const std::string& path);

    // Every problem found so far, each once: file by file (in the order each file's first
    // problem was found), by line and column within a file.
    const std::vector<CheckProblem>& problems() const { return found; }
    // Whether any of problems() is an error (not a warning).
    bool hasErrors() const;
    // Every file the checks read or looked for (scene files, includes, sprite sheets, images,
    // fonts, sounds, particle configurations, object files), each once, in the order first
    // met, spelt as the files name them.
    const std::vector<std::string>& files() const { return touched; }

private:
    struct Source;
    struct NodeContext;
    struct Scope {
        const Source* source;
        std::string path;
        float pixelToMeter;
    };
    // A node description and the description it includes, as the loader merges them.
    struct NodeParts;
    // The shapes of a body that blocks light ("opaque": false), where a light could sit.
    struct Outline;
    std::unique_ptr<Outline> outlineOf(const NodeParts& parts, const NodeContext& node);
    void checkLightPlace(const NodeParts& parts);

    const Source* loadSource(const std::string& name, std::string& failure);
    void checkFile(const std::string& name);
    void checkWorld(const Scope& scope, const Json::Value& world);
    void checkSheet(const Scope& scope, const Json::Value& sheet);
    void checkNode(const Scope& scope, const Json::Value& description, bool followInclude);
    void checkNodePart(const Scope& scope, const Json::Value& part, const NodeContext& node,
                       bool included);
    bool checkKeys(const Scope& scope, const Json::Value& object,
                   const std::vector<const keytable::KeySpec*>& keys, const NodeContext* node);
    void checkValue(const Scope& scope, const keytable::KeySpec& key, const Json::Value& value,
                    const NodeContext* node);
    void checkShapes(const Scope& scope, const Json::Value& shapes, const NodeContext& node);
    void checkShape(const Scope& scope, const Json::Value& shape, const NodeContext& node,
                    MassCheck& mass);
    void checkGeometry(const Scope& scope, const std::string& type, const Json::Value& shape,
                       const NodeContext& node, MassCheck& mass);
    void checkSprite(const Scope& scope, const Json::Value& sprite, const NodeContext& node);
    void checkNodeList(const Scope& scope, const Json::Value& list);
    void checkSpawnTable(const Scope& scope, const Json::Value& table, bool followInclude);
    void checkObjectFile(const Scope& scope, const Json::Value& nameValue, bool followInclude);
    void checkParticleConfig(const Scope& scope, const Json::Value& value);
    // Whole-node rules that need the merged description: lights, buttons, "opaque".
    void checkMergedNode(const NodeParts& parts, const NodeContext& node);
    // What kind of file `root` is when it is not a node description ("a sprite sheet", "a
    // scene file"), or "".
    static std::string otherFileKind(const Json::Value& root);
    // The merged description `value` (a node description, possibly with an include) holds
    // `key` at its top level.
    bool mergedHas(const Json::Value& value, const char* key);
    // The particle description `config` (a file name or an inline description) makes
    // particles (it has a "body") and gives them a lifetime ("despawn").
    bool particlesDespawn(const Json::Value& config);
    void noteFile(const std::string& name);
    bool checkFileExists(const Scope& scope, const Json::Value& nameValue, const char* what);
    // The number of cells of the sheet `sheet` names (a file or an inline object), or -1.
    int sheetCellCount(const Json::Value& sheet);

    bool checkNumber(const Scope& scope, const keytable::KeySpec& key, const Json::Value& value);
    void checkPointValue(const Scope& scope, const Json::Value& value, bool allowObject);
    void checkColor(const Scope& scope, const Json::Value& value);
    void checkRect(const Scope& scope, const Json::Value& value);

    void report(const Scope& scope, const Json::Value& at, const std::string& message);
    void reportKey(const Scope& scope, const Json::Value& at, const std::string& message);
    void warn(const Scope& scope, const Json::Value& at, const std::string& message);
    void warnKey(const Scope& scope, const Json::Value& at, const std::string& message);
    void place(const Source& source, std::size_t offset, const std::string& path,
               const std::string& message, bool warning);
    void reportDuplicateKeys(const Source& source);
    void sortProblems();
    void reportWrongType(const Scope& scope, const Json::Value& value, const std::string& wanted);
    void add(CheckProblem problem);

    std::map<std::string, std::unique_ptr<Source>> sources; // null for files that failed
    std::map<std::string, std::string> loadFailures;        // why they failed
    std::vector<std::string> includeStack;                  // normalised, outermost first
    std::vector<std::string> includeNames;                  // as the scene spells them
    std::map<std::string, int> objectFileProblems;
    std::set<std::string> seen;
    std::vector<CheckProblem> found;
    std::vector<std::unique_ptr<Outline>> outlineStack;  // of the nodes being checked, or null
    std::vector<std::unique_ptr<Outline>> worldOutlines; // of the scene root's children
    const Json::Value* worldChildren = nullptr;          // the scene root's "children"
    bool nextIsWorldChild = false;
    std::vector<std::string> touched;
    std::set<std::string> touchedSet;
    int attempts = 0; // errors reported, repeats included
};

} // namespace zeph
