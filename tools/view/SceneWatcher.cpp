/*
 * Finds the files a scene is made of by following "childData" names from the scene file, and
 * detects changes by comparing modification times with noted ones. rescan() rebuilds the list and
 * its times, and watchAlso() appends to both. changed() and changedFiles() only compare and note
 * nothing, so the caller has to rescan() to accept a change. The vectors watched and noted run in
 * parallel: the time at index i belongs to the file at index i, so they must grow together.
 */
#include "tools/view/SceneWatcher.h"

#include <fstream>
#include <json/reader.h>
#include <set>
#include <sstream>
#include <system_error>

namespace zeph {

namespace {

void collectIncludes(const Json::Value& value, std::vector<std::string>& out) {
    if (value.isObject()) {
        // On a const value, operator[] gives null for a missing key instead of adding it. A
        // "childData" that is an object or array is not a file name; the loop below searches it
        // like any other member.
        const Json::Value& childData = value["childData"];
        if (childData.isString()) {
            out.push_back(childData.asString());
        }
        for (const std::string& key : value.getMemberNames()) {
            collectIncludes(value[key], out);
        }
    } else if (value.isArray()) {
        for (const Json::Value& element : value) {
            collectIncludes(element, out);
        }
    }
}

// Parses `path` as the loader does (comments allowed) without printing anything.
bool readQuietly(const std::string& path, Json::Value& out) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return false;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    const std::string content = text.str();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(content.data(), content.data() + content.size(), &out, &errors);
}

// One spelling per file, so that a file reached by two names, or an include cycle, is read
// once.
std::string identity(const std::string& path) {
    std::error_code error;
    // For an existing file, "levels/../a.json" and "a.json" come out the same when levels is a
    // plain directory. If the path cannot be resolved, its spelling serves as the identity.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.lexically_normal().string();
}

} // namespace

std::vector<std::string> includedFiles(const Json::Value& description) {
    std::vector<std::string> files;
    collectIncludes(description, files);
    return files;
}

std::vector<std::string> sceneFiles(const std::string& sceneFile) {
    std::vector<std::string> files{sceneFile};
    std::set<std::string> seen{identity(sceneFile)};
    // `files` grows while it is walked: each file's includes are appended behind it.
    for (std::size_t next = 0; next < files.size(); ++next) {
        Json::Value description;
        if (!readQuietly(files[next], description)) {
            continue;
        }
        for (std::string& include : includedFiles(description)) {
            // If a.json includes b.json and b.json includes a.json, the second insert of a.json
            // fails and the walk ends with two files.
            if (seen.insert(identity(include)).second) {
                files.push_back(std::move(include));
            }
        }
    }
    return files;
}

SceneWatcher::SceneWatcher(std::string sceneFile) : scene(std::move(sceneFile)) {}

void SceneWatcher::rescan(const std::vector<std::string>& alsoWatch) {
    watched = sceneFiles(scene);
    noted.clear();
    for (const std::string& file : watched) {
        noted.push_back(modificationTime(file));
    }
    watchAlso(alsoWatch);
}

void SceneWatcher::watchAlso(const std::vector<std::string>& alsoWatch) {
    // Each spelling is watched on its own: caches know files by the name as spelt.
    std::set<std::string> known(watched.begin(), watched.end());
    for (const std::string& file : alsoWatch) {
        // The insert also skips a name that occurs twice in `alsoWatch`.
        if (known.insert(file).second) {
            watched.push_back(file);
            noted.push_back(modificationTime(file));
        }
    }
}

bool SceneWatcher::changed() const {
    for (std::size_t i = 0; i < watched.size(); ++i) {
        if (modificationTime(watched[i]) != noted[i]) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> SceneWatcher::changedFiles() const {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < watched.size(); ++i) {
        if (modificationTime(watched[i]) != noted[i]) {
            files.push_back(watched[i]);
        }
    }
    return files;
}

SceneWatcher::Time SceneWatcher::modificationTime(const std::string& file) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    // An error gives an empty time, and two empty times are equal: a file that stays missing is no
    // change, but one that appears or vanishes is.
    return error ? Time() : Time(time);
}

} // namespace zeph
