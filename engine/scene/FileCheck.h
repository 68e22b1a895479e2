#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeph {

// Whether `path` names a regular file (symbolic links followed). Only the file's status is
// looked at; it is not opened, so a named pipe, a socket or a device can neither block the
// caller nor notice it. On false, `error` holds an errno value: the lookup's own (ENOENT,
// EACCES...), EISDIR for a directory, EINVAL for anything else that is not a regular file.
// Every file the engine reads goes through this check (or through RegularFile) first.
bool checkRegularFile(const std::string& path, int& error);

// A regular file open for reading, closed with the object. open() checks the name first, then
// opens without blocking and checks the opened file again, in case the name was pointed at a
// pipe or a device in between.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False, with an errno value in `error` as for checkRegularFile, when it cannot be opened.
    bool open(const std::string& path, int& error);
    // Size in bytes when it was opened (0 before).
    std::uintmax_t size() const { return byteCount; }
    // Appends at most `limit` bytes of the file to `text`; false (with `error`) on a read error.
    bool read(std::string& text, std::uintmax_t limit, int& error);
    // Replaces `bytes` with at most `length` bytes from `offset` on, without moving the read
    // position; fewer at the end of the file (as it was when opened), none past it. False (with
    // `error`) on a read error.
    bool readAt(std::uintmax_t offset, std::size_t length, std::string& bytes, int& error);

private:
    int descriptor = -1;
    std::uintmax_t byteCount = 0;
};

} // namespace zeph
