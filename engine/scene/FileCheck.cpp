/*
 * Checks that paths name regular files and reads such files through an owned descriptor. Opening
 * must succeed before either way of reading works; without it they fail with EBADF. Sequential
 * reading advances the descriptor's position, while reading at an offset leaves it alone, so the
 * two can be mixed.
 */
#include "engine/scene/FileCheck.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeph {

namespace {

// The errno value that describes a file of this kind, 0 for a regular file.
int errorForKind(const struct stat& status) {
    if (S_ISREG(status.st_mode)) {
        return 0;
    }
    return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
}

} // namespace

bool checkRegularFile(const std::string& path, int& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = errno;
        return false;
    }
    error = errorForKind(status);
    return error == 0;
}

RegularFile::~RegularFile() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

bool RegularFile::open(const std::string& path, int& error) {
    if (!checkRegularFile(path, error)) {
        return false;
    }
    // Non-blocking, so that a pipe put in the file's place since the check cannot hang us.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        error = errno;
        return false;
    }
    struct stat status {};
    // The result is kept in `error` before the close below, which could overwrite errno.
    error = ::fstat(opened, &status) != 0 ? errno : errorForKind(status);
    if (error != 0) {
        ::close(opened);
        return false;
    }
    // The earlier file is closed only now that the new one has passed, so a failed open() leaves
    // the object on the file it had.
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    descriptor = opened;
    byteCount = static_cast<std::uintmax_t>(status.st_size);
    return true;
}

// Continues from where the last call stopped, and `limit` counts this call's bytes alone. On an
// error, `text` keeps what was appended before it.
bool RegularFile::read(std::string& text, std::uintmax_t limit, int& error) {
    if (descriptor < 0) {
        error = EBADF;
        return false;
    }
    char buffer[65536];
    std::uintmax_t total = 0;
    while (total < limit) {
        // With a limit of 100000, the first request is for 65536 bytes and, if that is filled, the
        // next for 34464.
        const std::uintmax_t wanted = std::min<std::uintmax_t>(sizeof buffer, limit - total);
        const ssize_t count = ::read(descriptor, buffer, static_cast<std::size_t>(wanted));
        if (count == 0) {
            return true;
        }
        if (count < 0) {
            // A signal interrupted the call before any data came, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        total += static_cast<std::uintmax_t>(count);
    }
    return true;
}

bool RegularFile::readAt(std::uintmax_t offset, std::size_t length, std::string& bytes,
                         int& error) {
    bytes.clear();
    if (descriptor < 0) {
        error = EBADF;
        return false;
    }
    // Never more than the file holds: a caller's length may come from the file itself.
    const std::uintmax_t left = offset < byteCount ? byteCount - offset : 0;
    // In a 100-byte file, offset 90 with length 50 gives 10 bytes. An offset past the end gives 0,
    // as the unsigned subtraction is avoided there.
    bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(length, left)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(descriptor, &bytes[done], bytes.size() - done,
                                      static_cast<off_t>(offset + done));
        // The file has become shorter since it was opened; the resize after the loop trims the
        // unfilled tail.
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            bytes.clear();
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    bytes.resize(done);
    return true;
}

} // namespace zeph
