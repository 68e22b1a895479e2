#pragma once

#include <string>

namespace zeph {

// The step of replaceFile that failed.
enum class FileReplaceStep {
    none,   // nothing failed
    create, // making the new, temporary file
    write,  // writing the content out and flushing it to the disk
    rename, // putting the written file in the old one's place
};

// How replaceFile ended. `error` is 0 on success, else the system's error number of the step
// that failed, named by `step`.
struct FileReplaceResult {
    int error = 0;
    FileReplaceStep step = FileReplaceStep::none;
    bool ok() const { return error == 0; }
};

// Replaces the file at `path` with `content` so that, whatever happens meanwhile (a failed
// write, a full disk, a file size limit, a crash, a power loss), `path` holds either its old
// content or the whole new one: the content goes into a new temporary file of a name of its
// own in the same folder ("<path>.tmp-" and six random letters or digits, made with O_EXCL so
// that no other name can share it and no pipe or device can stand in its place), is flushed
// to the disk and then renamed over `path`. On failure the temporary file is removed and
// `path` is left as it was; nothing already in the folder is written to, truncated or
// removed.
//
// A write refused by the file size limit (RLIMIT_FSIZE) fails with EFBIG: the SIGXFSZ that the
// kernel sends the writing thread, which would end the process, is held back on that thread
// during the writes and then taken off it.
FileReplaceResult replaceFile(const std::string& path, const std::string& content);

// The start of the names replaceFile gives its temporary files for `path`.
std::string replacementPrefix(const std::string& path);

} // namespace zeph
