#pragma once

#include <cstddef>
#include <string>

namespace zeph {

// The step of a file replacement that failed.
enum class FileReplaceStep {
    none,   // nothing failed
    create, // making the new, temporary file
    write,  // writing the content out and flushing it to the disk
    rename, // putting the written file in the old one's place
};

// How a file replacement ended. `error` is 0 on success, else the system's error number of the
// step that failed, named by `step`.
struct FileReplaceResult {
    int error = 0;
    FileReplaceStep step = FileReplaceStep::none;
    bool ok() const { return error == 0; }
};

// The one way the program writes a file. The content goes into a new temporary file of a name
// of its own in the target's folder ("<path>.tmp-" and six random letters or digits, made with
// O_EXCL | O_NOFOLLOW, so that no other name can share it and no link, pipe or device planted
// beforehand can stand in its place), is flushed to the disk and then renamed over the target.
// No name that existed before is ever opened, written to or truncated: until the rename the
// target holds its old content, afterwards the whole new one.
//
// A write refused by the file size limit (RLIMIT_FSIZE) fails with EFBIG: the SIGXFSZ that the
// kernel sends the writing thread, which would end the process, is held back on that thread
// during each write and then taken off it.
//
// Most writers hand over the whole content at once (replaceFile). A file written as a program
// goes (a recording) is put in place early with putInPlace() and then grows through append():
// its name shows it from the start, and a program killed midway leaves what it had written.
class ReplacementFile {
public:
    ReplacementFile() = default;
    // Closes the file; a temporary file not yet put in place is removed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the new temporary file that is to replace `path`.
    FileReplaceResult create(const std::string& path);
    // Writes `size` bytes at the end of the file.
    FileReplaceResult append(const void* data, std::size_t size);
    // Flushes what was written to the disk and renames the file over the target. The file
    // stays open for further appends. On failure the temporary file is removed and closed.
    FileReplaceResult putInPlace();
    // Flushes and closes the file; a file not yet in place is removed instead.
    FileReplaceResult close();

    bool isOpen() const { return descriptor >= 0; }
    // The temporary file's name while it is not in place.
    const std::string& temporaryName() const { return temporary; }

private:
    void discard();

    int descriptor = -1;
    std::string target;
    std::string temporary;
    bool inPlace = false;
    // Bytes were appended since the last flush to the disk.
    bool unsynced = false;
};

// Replaces the file at `path` with `content` through a ReplacementFile. On failure `path` is
// left as it was and nothing is left behind.
FileReplaceResult replaceFile(const std::string& path, const std::string& content);
FileReplaceResult replaceFile(const std::string& path, const void* data, std::size_t size);

// The start of the names the temporary files for `path` are given.
std::string replacementPrefix(const std::string& path);

} // namespace zeph
