#pragma once

#include "engine/core/Application.h"
#include "tools/view/SceneWatcher.h"

#include <string>
#include <vector>

namespace zeph {

class Node;

// Builds the scene the viewer shows for the file at `path`, for `application`:
// - a file whose root holds the marker key of a registered scene type (zeph::registerSceneType,
//   such as the game's levels with their "objects" table) loads with that type's loader;
// - a file with a "type" is a single node (an animal, a power-up...) and is shown as the only
//   child of an empty World;
// - anything else is a plain World, built from the file as the game builds its level.
// Null, after the loader's messages, when the file cannot be read, parsed or loaded.
Node* loadViewedScene(Application* application, const std::string& path);

// The application of zeph-view: runs one scene file and loads it again, in the same window,
// whenever the file, one of the files it includes, or an image, sprite sheet, font or particle
// configuration it names changes on disk. Before every load the scene checker goes over the
// scene and prints its file:line:column lines, so that each problem is shown where it is.
class SceneViewer : public Application {
public:
    // Shows `sceneFile` through a view of `viewSize` pixels (a game's own view), or of the
    // default view size.
    SceneViewer(std::string sceneFile, sf::Vector2u viewSize, TickClock* tickClock = nullptr);
    explicit SceneViewer(std::string sceneFile, TickClock* tickClock = nullptr);

    // Checks the scene, notes the files it is made of and installs it. False when it cannot
    // be loaded (the loader has said why).
    bool open();
    // Checks the files every kCheckInterval ticks.
    void onTick() override;
    // Checks the files now; when one changed, makes the resource caches read the changed
    // images, sheets and fonts again, checks the scene, loads it again and hands it to
    // setScene, printing one line either way. True when a new scene was installed. A failed
    // load keeps the scene shown, so that a half-saved file does not blank the window.
    bool reloadIfChanged();
    // Runs the scene checker over the scene file and everything it names, writes each of its
    // lines to the diagnostics stream and returns the files it looked at.
    std::vector<std::string> checkScene() const;

    // Ticks between two looks at the files' modification times: twice a second.
    static constexpr int kCheckInterval = 30;

    const SceneWatcher& watcher() const { return sceneWatcher; }

private:
    SceneWatcher sceneWatcher;
    // The files the checker looked at last time, watched besides the scene's includes.
    std::vector<std::string> checkedFiles;
    // Ticks since the files were last checked; logic thread only.
    int ticksSinceCheck = 0;
};

} // namespace zeph
