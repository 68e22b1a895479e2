#pragma once

#include <string>

namespace zeph {

// How replaceFile ended. `error` is 0 on success, else the system's error number of the step
// that failed; `opened` is false when the failure was in making the new file or in putting it
// in the old one's place, true when the content could not be written out.
struct FileReplaceResult {
    int error = 0;
    bool opened = true;
    bool ok() const { return error == 0; }
};

// Replaces the file at `path` with `content` so that, whatever happens meanwhile (a failed
// write, a full disk, a crash, a power loss), `path` holds either its old content or the whole
// new one: the content goes into a temporary file in the same folder, is flushed to the disk
// and then renamed over `path`. On failure the temporary file is removed and `path` is left
// as it was.
FileReplaceResult replaceFile(const std::string& path, const std::string& content);

// The temporary file replaceFile writes before it renames it to `path`.
std::string replacementPath(const std::string& path);

} // namespace zeph
