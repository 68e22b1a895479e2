#pragma once

#include <filesystem>
#include <json/value.h>
#include <optional>
#include <string>
#include <vector>

namespace zeph {

// Every "childData" file name in `description`, at any depth, in document order.
std::vector<std::string> includedFiles(const Json::Value& description);

// `sceneFile` first, then every file it includes through "childData", directly or through other
// included files, each once. Names are kept as the scene spells them (relative to the working
// directory, as the loader opens them). A file that cannot be read or parsed is listed but not
// followed; reading is quiet, since the loader reports the same problems when it loads.
std::vector<std::string> sceneFiles(const std::string& sceneFile);

// The files a scene is made of and their modification times when last noted, to tell when the
// scene has to be loaded again.
class SceneWatcher {
public:
    explicit SceneWatcher(std::string sceneFile);

    // Reads the list of files anew (includes may have been added or removed) and notes each
    // one's current modification time. `alsoWatch` adds files found otherwise (the images,
    // sprite sheets, fonts and particle configurations the scene names).
    void rescan(const std::vector<std::string>& alsoWatch = {});
    // Adds the files of `alsoWatch` that are not watched yet, noting their current
    // modification times; the times noted for the others stay.
    void watchAlso(const std::vector<std::string>& alsoWatch);
    // Whether a watched file's modification time differs from the one noted by the last
    // rescan; a file that appeared or disappeared counts as changed.
    bool changed() const;
    // The watched files whose modification time differs from the one noted by the last
    // rescan, in watching order.
    std::vector<std::string> changedFiles() const;

    const std::string& sceneFile() const { return scene; }
    // The watched files, scene file first.
    const std::vector<std::string>& files() const { return watched; }

private:
    using Time = std::optional<std::filesystem::file_time_type>;
    static Time modificationTime(const std::string& file);

    std::string scene;
    std::vector<std::string> watched;
    // Modification time of each of `watched` at the last rescan; empty for a missing file.
    std::vector<Time> noted;
};

} // namespace zeph
