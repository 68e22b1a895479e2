#include "engine/editor/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zeph {

namespace {

// Writes all of `content`, going on after partial writes and interruptions.
bool writeAll(int fd, const std::string& content) {
    const char* next = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Content, flushed to the disk, then closed; the file descriptor is closed either way.
bool writeAndClose(int fd, const std::string& content) {
    if (!writeAll(fd, content) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself survive a power loss. A folder that cannot be synced changes
// nothing about the file's content, so failures here are not reported.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

FileReplaceResult failure(bool opened) {
    FileReplaceResult result;
    result.error = errno != 0 ? errno : EIO;
    result.opened = opened;
    return result;
}

} // namespace

std::string replacementPath(const std::string& path) {
    return path + ".tmp";
}

FileReplaceResult replaceFile(const std::string& path, const std::string& content) {
    const std::string temporary = replacementPath(path);
    // O_NOFOLLOW: a link planted under the temporary name must not redirect the write.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return failure(false);
    }
    if (!writeAndClose(fd, content)) {
        const FileReplaceResult result = failure(true);
        ::unlink(temporary.c_str());
        return result;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const FileReplaceResult result = failure(false);
        ::unlink(temporary.c_str());
        return result;
    }
    syncFolder(folderOf(path));
    return {};
}

} // namespace zeph
