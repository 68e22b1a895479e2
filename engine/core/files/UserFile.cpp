/*
 * Saves a JSON value in two steps, folder first and then the file, since the temporary file behind
 * replaceFile() is created beside the target. Either failure ends the save with one diagnostics
 * line.
 */
#include "engine/core/files/UserFile.h"

#include "engine/core/files/FileReplace.h"
#include "engine/core/files/UserDirectories.h"
#include "engine/scene/Diagnostics.h"

#include <cstring>
#include <json/writer.h>
#include <ostream>

namespace zeph {

// `folder` and `path` are used independently: `path` must already include the folder, as it is not
// joined here.
bool saveUserFile(const char* what, const std::string& folder, const std::string& path,
                  const Json::Value& value) {
    int error = 0;
    if (!makeFolders(folder, error)) {
        diagnostics() << what << " could not be saved: folder '" << folder
                      << "' could not be made (" << std::strerror(error) << ")" << std::endl;
        return false;
    }
    const FileReplaceResult result = replaceFile(path, Json::StyledWriter().write(value));
    if (!result.ok()) {
        diagnostics() << what << " could not be saved to '" << path << "' ("
                      << std::strerror(result.error) << ")" << std::endl;
        return false;
    }
    return true;
}

} // namespace zeph
