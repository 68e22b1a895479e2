#pragma once

#include "engine/core/Application.h"
#include "tools/view/SceneWatcher.h"

#include <string>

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
// whenever the file or one of the files it includes changes on disk.
class SceneViewer : public Application {
public:
    explicit SceneViewer(std::string sceneFile, TickClock* tickClock = nullptr);

    // Notes the files the scene is made of and installs the scene. False when it cannot be
    // loaded (the loader has said why).
    bool open();
    // Checks the files every kCheckInterval ticks.
    void onTick() override;
    // Checks the files now; when one changed, loads the scene again and hands it to setScene,
    // printing one line either way. True when a new scene was installed. A failed load keeps
    // the scene shown, so that a half-saved file does not blank the window.
    bool reloadIfChanged();

    // Ticks between two looks at the files' modification times: twice a second.
    static constexpr int kCheckInterval = 30;

    const SceneWatcher& watcher() const { return sceneWatcher; }

private:
    SceneWatcher sceneWatcher;
    // Ticks since the files were last checked; logic thread only.
    int ticksSinceCheck = 0;
};

} // namespace zeph
