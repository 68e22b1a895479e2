#pragma once

#include "engine/scene/JsonFiles.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeFactory.h"

#include <json/value.h>
#include <memory>
#include <string>

namespace zeph {

class Application;

// Builds a scene from its description `scene` (already parsed from the file `path`): a root of
// class T (World or a class derived from it) made for `application`, which may be null for a
// scene run without one (no window, no graphics resource until something draws it).
//
//   1. T is constructed with `application`; the root file's "type" is not consulted.
//   2. Its load runs on the description. When it fails, the root is deleted: null.
//   3. When "children" is an array, every element is built as loadChildren builds it, with the
//      root as context, and added to the root ("Child has to be object" for an element that is
//      not an object). A "children" that is not an array is ignored without a message.
//   4. The root's sourceFile is set to `path`.
//
// Logic thread. The scene belongs to the caller (Application::setScene takes it on).
template <class T>
std::unique_ptr<T> loadScene(Application* application, const std::string& path,
                             Json::Value& scene) {
    auto root = std::make_unique<T>(application);
    if (!root->load(scene)) {
        return nullptr;
    }
    if (auto* children = const_cast<Json::Value*>(jsonread::member(scene, "children"))) {
        if (children->isArray()) {
            loadChildren(*children, root.get());
        }
    }
    root->setSourceFile(path);
    return root;
}

// Reads and parses the scene file at `path` (the loader reports a file that cannot be read or
// parsed: null), then builds it as above.
template <class T> std::unique_ptr<T> loadScene(Application* application, const std::string& path) {
    Json::Value scene;
    if (!loadJsonFile(path, scene)) {
        return nullptr;
    }
    return loadScene<T>(application, path, scene);
}

// The scene file at `path` as a scene without an application: loads and ticks without a
// display, for tools, tests and servers.
template <class T> std::unique_ptr<T> loadScene(const std::string& path) {
    return loadScene<T>(nullptr, path);
}

} // namespace zeph
