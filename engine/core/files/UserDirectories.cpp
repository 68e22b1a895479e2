/*
 * Finds the user's base folders from the environment and creates folders on demand. Both lookups
 * share one rule and only return a path; nothing is created until makeFolders() is called.
 */
#include "engine/core/files/UserDirectories.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zeph {

namespace {

std::string baseDirectory(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return "";
    }
    return std::string(home) + "/" + belowHome;
}

} // namespace

std::string userDataHome() {
    return baseDirectory("XDG_DATA_HOME", ".local/share");
}

std::string userConfigHome() {
    return baseDirectory("XDG_CONFIG_HOME", ".config");
}

bool makeFolders(const std::string& path, int& error) {
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code) {
        error = code.value();
        return false;
    }
    // Checked separately so that success means a folder is really there; when the check itself
    // reports no error, ENOTDIR gives the caller a reason to show.
    if (!std::filesystem::is_directory(path, code)) {
        error = code ? code.value() : ENOTDIR;
        return false;
    }
    return true;
}

} // namespace zeph
