#pragma once

#include <json/value.h>
#include <string>

namespace zeph {

// Saves `value` as styled JSON into the user's file `path` in `folder` (a folder of
// UserDirectories), making the folder first when it is missing, and replacing the file whole
// through replaceFile, so that a failed save leaves the old file as it was. A scalar is
// written alone on its line ("42\n"). On failure one line names `what` is being saved ("Best
// score", "Settings"), the folder or file and the system's reason, and false is returned.
bool saveUserFile(const char* what, const std::string& folder, const std::string& path,
                  const Json::Value& value);

} // namespace zeph
