/*
 * Loads a scene file into a running application and replaces the scene when a watched file
 * changes. open() does the first load; after that onTick() counts ticks and calls
 * reloadIfChanged(), which does nothing until the watcher reports a difference. Both take the same
 * path: note the times, run the checker, add the files it looked at to the watch list, build the
 * scene through loadViewedScene() and pass it to setScene() only if it is not null.
 */
#include "tools/view/SceneViewer.h"

#include "engine/core/LoadScene.h"
#include "engine/core/SceneTypes.h"
#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "tools/check/SceneChecker.h"

#include <ostream>

namespace zeph {

namespace {

// The World gets an empty settings object and becomes the node's parent. It is owned here until it
// is returned, so a failed node load has to delete it.
Node* loadSingleNode(Application* application, const std::string& path) {
    auto* world = new World(application);
    Json::Value noSettings(Json::objectValue);
    world->load(noSettings);
    if (loadNodeFile(world, path) == nullptr) {
        delete world;
        return nullptr;
    }
    world->setSourceFile(path);
    return world;
}

} // namespace

Node* loadViewedScene(Application* application, const std::string& path) {
    Json::Value description;
    if (!loadJsonObjectFile(path, "Scene file", description)) {
        return nullptr;
    }
    // The marker key is tried before "type", so a file that has both goes to the registered
    // loader.
    if (const SceneTypeSpec* sceneType = findSceneType(description)) {
        return sceneType->loader(application, path);
    }
    if (description.isMember("type")) {
        return loadSingleNode(application, path);
    }
    return zeph::loadScene<World>(application, path, description).release();
}

SceneViewer::SceneViewer(std::string sceneFile, sf::Vector2u viewSize, TickClock* tickClock)
    : Application(viewSize, tickClock), sceneWatcher(std::move(sceneFile)) {}

SceneViewer::SceneViewer(std::string sceneFile, TickClock* tickClock)
    : SceneViewer(std::move(sceneFile), defaultViewSize, tickClock) {}

std::vector<std::string> SceneViewer::checkScene() const {
    SceneChecker checker;
    checker.checkPath(sceneWatcher.sceneFile());
    for (const CheckProblem& problem : checker.problems()) {
        diagnostics() << problem.text() << std::endl;
    }
    return checker.files();
}

bool SceneViewer::open() {
    sceneWatcher.rescan();
    checkedFiles = checkScene();
    sceneWatcher.watchAlso(checkedFiles);
    Node* scene = loadViewedScene(this, sceneWatcher.sceneFile());
    if (scene == nullptr) {
        return false;
    }
    setScene(scene);
    return true;
}

void SceneViewer::onTick() {
    // With an interval of 30, calls 1 to 29 return here and the 30th looks at the disk.
    if (++ticksSinceCheck < kCheckInterval) {
        return;
    }
    ticksSinceCheck = 0;
    reloadIfChanged();
}

bool SceneViewer::reloadIfChanged() {
    if (!sceneWatcher.changed()) {
        return false;
    }
    // Pictures, sheets and fonts that changed are read again by the new scene; the scene on
    // screen keeps drawing with the old ones until it is replaced.
    if (resourceManager != nullptr) {
        // This has to come before rescan(), which overwrites the noted times that changedFiles()
        // compares with.
        for (const std::string& file : sceneWatcher.changedFiles()) {
            resourceManager->forgetFile(file);
        }
    }
    // Times are noted before checking and loading: a save that lands meanwhile is seen at the
    // next check instead of being missed.
    sceneWatcher.rescan(checkedFiles);
    checkedFiles = checkScene();
    sceneWatcher.watchAlso(checkedFiles);
    Node* scene = loadViewedScene(this, sceneWatcher.sceneFile());
    // The new times are already noted, so a broken file is not tried again until a watched file
    // changes once more.
    if (scene == nullptr) {
        diagnostics() << "Could not reload " << sceneWatcher.sceneFile()
                      << ", still showing the previous scene" << std::endl;
        return false;
    }
    setScene(scene);
    diagnostics() << "Reloaded " << sceneWatcher.sceneFile() << std::endl;
    return true;
}

} // namespace zeph
