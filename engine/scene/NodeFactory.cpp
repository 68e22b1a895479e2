#include "engine/scene/NodeFactory.h"

#include "engine/core/World.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/LoadBudget.h"
#include "engine/scene/NormalisedPath.h"
#include "engine/scene/PresentKeys.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zeph {

void addNodeType(NodeTypeTable& table, std::string name, NodeCreator creator) {
    table.emplace(std::move(name), std::move(creator));
}

NodeTypeTable& NodeFactory::registry() {
    // A function-local static is built on first use, so registrations from other translation
    // units' static initialisers always find it built. The engine's types are filled in by a
    // function, not by a static registrar object: the linker drops objects of a static library
    // that nothing references, and a registrar there might never run. This call is a
    // reference the linker must resolve, so the game, the tests and the fuzzer all get them.
    static NodeTypeTable types = [] {
        NodeTypeTable engineTypes;
        registerEngineNodeTypes(engineTypes);
        return engineTypes;
    }();
    return types;
}

void NodeFactory::registerType(std::string name, NodeCreator creator) {
    addNodeType(registry(), std::move(name), std::move(creator));
}

const NodeCreator* NodeFactory::find(std::string_view name) {
    const auto& types = registry();
    const auto found = types.find(name);
    return found == types.end() ? nullptr : &found->second;
}

namespace {

constexpr int maxNestingDepth = 256;

// What is being loaded right now on this thread, outermost first: the files being included
// (by "childData" or loadNodeFile) and the number of node levels being created. Including a
// file that is already on the stack would never end, nor would nesting without a bound.
// The outermost loader call on the thread also sets what the whole load may still do.
struct LoadingState {
    // Files read during the current outermost load, parsed, by the path the scene gave: a file
    // included many times is read and parsed once per load. Only files that parsed to an object
    // are kept; any other outcome is read (and reported) again.
    std::map<std::string, Json::Value> parsedIncludes;
    // Paths as the scene gave them and their normal form, for the cycle check.
    std::map<std::string, std::string> normalisedPaths;
    std::vector<std::string> files;
    std::vector<std::string> fileNames; // `files` as the scene spelled them, for messages
    int depth = 0;
    int openCalls = 0;
    LoadBudget budget;
    // The type found last and its creator: scenes repeat a few types many times. Registered
    // creators are never removed nor moved, so the pointer stays good.
    std::string lastTypeName;
    const NodeCreator* lastCreator = nullptr;
};

LoadingState& loadingState() {
    thread_local LoadingState state;
    return state;
}

// normalisedPath, asked of the file system once per path and load.
const std::string& normalisedPathInLoad(const std::string& path) {
    auto& known = loadingState().normalisedPaths;
    auto found = known.find(path);
    if (found == known.end()) {
        found = known.emplace(path, normalisedPath(path)).first;
    }
    return found->second;
}

// One node level, and the file its description came from when there is one. Refuses (with a
// line on standard error) a file already being loaded further up, and nesting past the limit.
class LoadingFrame {
public:
    explicit LoadingFrame(const std::string* file) {
        LoadingState& state = loadingState();
        if (state.depth >= maxNestingDepth) {
            diagnostics() << "Scene nesting deeper than " << maxNestingDepth << " levels";
            const std::string* where =
                file ? file : (state.files.empty() ? nullptr : &state.files.back());
            if (where != nullptr) {
                diagnostics() << " at '" << *where << "'";
            }
            diagnostics() << std::endl;
            return;
        }
        if (file != nullptr) {
            std::string key = normalisedPathInLoad(*file);
            if (std::find(state.files.begin(), state.files.end(), key) != state.files.end()) {
                diagnostics() << "Include cycle: '" << *file << "' includes itself" << std::endl;
                return;
            }
            state.files.push_back(std::move(key));
            state.fileNames.push_back(*file);
            pushedFile = true;
        }
        ++state.depth;
        entered = true;
    }
    ~LoadingFrame() {
        LoadingState& state = loadingState();
        if (entered) {
            --state.depth;
        }
        if (pushedFile) {
            state.files.pop_back();
            state.fileNames.pop_back();
        }
    }
    LoadingFrame(const LoadingFrame&) = delete;
    LoadingFrame& operator=(const LoadingFrame&) = delete;

    bool allowed() const { return entered; }

private:
    bool entered = false;
    bool pushedFile = false;
};

// One call of the loaders. The outermost call on the thread starts a fresh budget, so that
// each scene, spawned object or list of children has the whole budget for itself.
class LoaderCall {
public:
    LoaderCall() {
        LoadingState& state = loadingState();
        if (state.openCalls++ == 0) {
            state.budget.reset();
        }
    }
    ~LoaderCall() {
        LoadingState& state = loadingState();
        if (--state.openCalls == 0) {
            // What one load read is not kept: files may change before the next one.
            state.parsedIncludes.clear();
            state.normalisedPaths.clear();
        }
    }
    LoaderCall(const LoaderCall&) = delete;
    LoaderCall& operator=(const LoaderCall&) = delete;
};

// The file being loaded at the moment, as the scene names it, or null.
const std::string* innermostFile() {
    const LoadingState& state = loadingState();
    return state.fileNames.empty() ? nullptr : &state.fileNames.back();
}

bool takeNodeFromBudget() {
    return loadingState().budget.takeNode(innermostFile());
}

bool takeFileReadFromBudget() {
    return loadingState().budget.takeFileRead(innermostFile());
}

// The "type" member's text, viewed where the description holds it ("node" when absent).
std::string_view typeName(const Json::Value* type) {
    return type != nullptr ? jsonread::asStringView(*type, "type", "node") : "node";
}

std::string_view typeName(const Json::Value& description) {
    return typeName(jsonread::member(description, "type"));
}

const NodeCreator* creatorFor(std::string_view name) {
    LoadingState& state = loadingState();
    if (state.lastCreator != nullptr && name == state.lastTypeName) {
        return state.lastCreator;
    }
    const NodeCreator* creator = NodeFactory::find(name);
    if (creator == nullptr) {
        diagnostics() << "Type '" << name << "' was not registered. Cant load child." << std::endl;
        return nullptr;
    }
    state.lastTypeName.assign(name);
    state.lastCreator = creator;
    return creator;
}

// The included file's description: parsed once per load, then copied from there.
bool readInclude(const std::string& path, Json::Value& out) {
    auto& parsed = loadingState().parsedIncludes;
    const auto found = parsed.find(path);
    if (found != parsed.end()) {
        out = found->second;
        return true;
    }
    if (!loadJsonFile(path, out)) {
        return false;
    }
    if (out.isObject()) {
        parsed.emplace(path, out);
    }
    return true;
}

Node* createFromDescription(Node* context, Json::Value& description);

} // namespace

Node* createNode(Node* context, Json::Value description) {
    return createFromDescription(context, description);
}

namespace {

// createNode on a description the caller lets it use: without "childData" the description
// goes to the creator as it is, without a copy.
Node* createFromDescription(Node* context, Json::Value& description) {
    LoaderCall call;
    if (!description.isObject() && !description.isNull()) {
        diagnostics() << "A node description should be an object" << std::endl;
        return nullptr;
    }
    // One pass over the description finds "childData" and "type".
    const PresentKeys keys(description);
    const Json::Value* childData = keys.find("childData");
    const std::string* includedFile = nullptr;
    std::string includePath;
    if (childData != nullptr && childData->isString()) {
        includePath = childData->asString();
        includedFile = &includePath;
    }
    LoadingFrame frame(includedFile);
    if (!frame.allowed() || !takeNodeFromBudget()) {
        return nullptr;
    }

    // Made only for "childData": most descriptions go to the creator as they are.
    std::optional<Json::Value> merged;
    if (includedFile != nullptr) {
        if (!takeFileReadFromBudget()) {
            return nullptr;
        }
        if (!readInclude(includePath, merged.emplace())) {
            diagnostics() << "Couldn't load childData from file" << std::endl;
            return nullptr;
        }
        if (!merged->isObject()) {
            diagnostics() << "Included file '" << includePath << "' does not hold an object"
                          << std::endl;
            diagnostics() << "Couldn't load childData from file" << std::endl;
            return nullptr;
        }
    } else if (childData != nullptr && childData->isObject()) {
        merged.emplace(*childData);
    } else if (childData != nullptr && !childData->isNull()) {
        jsonread::reportWrongType("childData", "a file name or an object");
    }
    if (merged) {
        mergeJson(*merged, description);
    } else if (description.isNull()) {
        description = Json::Value(Json::objectValue);
    }
    Json::Value& complete = merged ? *merged : description;

    const NodeCreator* creator =
        creatorFor(merged ? typeName(complete) : typeName(keys.find("type")));
    if (creator == nullptr) {
        return nullptr;
    }
    Node* node = (*creator)(complete, context);
    if (node != nullptr && includedFile != nullptr) {
        node->setSourceFile(includePath);
    }
    return node;
}

} // namespace

bool loadChildren(Json::Value& children, Node* parent) {
    LoaderCall call;
    if (!children.isArray()) {
        diagnostics() << "Children is expected to be an array" << std::endl;
        return false;
    }
    if (parent == nullptr) {
        diagnostics() << "Cannot attach children to a missing parent" << std::endl;
        return false;
    }
    // Iterated, not indexed: each index would be a search of the array's map. An array built
    // in code may skip indices; each one skipped holds null.
    Json::ArrayIndex index = 0;
    for (auto it = children.begin(); it != children.end(); ++it, ++index) {
        for (; index < it.index(); ++index) {
            diagnostics() << "Child has to be object" << std::endl;
        }
        Json::Value& element = *it;
        if (!element.isObject()) {
            diagnostics() << "Child has to be object" << std::endl;
            continue;
        }
        if (Node* child = createFromDescription(parent->world, element)) {
            parent->addChild(child);
        }
    }
    return true;
}

Node* loadNodeFile(Node* parent, const std::string& path) {
    if (parent == nullptr) {
        diagnostics() << "Cannot load '" << path << "' without a parent node" << std::endl;
        return nullptr;
    }
    LoaderCall call;
    LoadingFrame frame(&path);
    if (!frame.allowed() || !takeNodeFromBudget() || !takeFileReadFromBudget()) {
        return nullptr;
    }
    Json::Value description;
    if (!loadJsonObjectFile(path, "Scene file", description)) {
        return nullptr;
    }
    const NodeCreator* creator = creatorFor(typeName(description));
    if (creator == nullptr) {
        return nullptr;
    }
    Node* node = (*creator)(description, parent);
    if (node != nullptr) {
        node->setSourceFile(path);
        parent->addChild(node);
    }
    return node;
}

} // namespace zeph
