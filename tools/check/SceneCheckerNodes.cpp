// Node descriptions as the loader reads them: the include merged under the own keys, each key
// checked against the node type's groups, and the lists of nodes and object files they name.

#include "tools/check/SceneCheckerParts.h"

#include "engine/scene/FileCheck.h"
#include "engine/scene/NormalisedPath.h"

#include <cmath>
#include <map>

namespace zeph {

using namespace checker;
using keytable::KeySpec;
using keytable::Range;
using keytable::ValueKind;

// A node description as the loader builds it: "childData" followed (and refused where the
// loader would refuse it), the type looked up in the merged description, then each part's keys
// checked against what that type reads, and the rules that need the whole merged node.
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

// One part of a node (its own keys, or the description it includes). The loader does not follow
// an include inside an included description, so neither does the checker.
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

// Every member of `object` against `keys`, in file order. True when nothing but unknown keys was
// reported (warnings aside).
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

// Children and overlay lists. The root's children are marked so that lights among them are
// checked against the shadow casters beside them.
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

// A Level's [probability, file] pairs: each file is spawned as a node description at run time,
// so a fault in it shows only then; it is checked here as an object file.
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

// A node description named by a list (spawn tables, the placer): checked once per file and way
// of following includes, and a fault inside is repeated where each list names it.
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

// One particle's description, a file or inline. A particle without a body is never emitted,
// which the engine says only in its log.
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

} // namespace zeph
