#include "engine/editor/FileReplace.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <random>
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

// Holds SIGXFSZ back on the calling thread for its lifetime. A write beyond the file size
// limit then fails with EFBIG instead of ending the process; the signal it raised is taken off
// the thread before the old mask comes back. Only this thread's mask changes.
class FileSizeSignalHold {
public:
    FileSizeSignalHold() {
        sigemptyset(&fileSize);
        sigaddset(&fileSize, SIGXFSZ);
        held = ::pthread_sigmask(SIG_BLOCK, &fileSize, &previous) == 0;
    }
    ~FileSizeSignalHold() {
        if (!held) {
            return;
        }
        const int error = errno;
        const timespec now{0, 0};
        while (::sigtimedwait(&fileSize, nullptr, &now) == SIGXFSZ) {
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = error;
    }
    FileSizeSignalHold(const FileSizeSignalHold&) = delete;
    FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

private:
    sigset_t fileSize{};
    sigset_t previous{};
    bool held = false;
};

// Content, flushed to the disk, then closed; the file descriptor is closed either way.
bool writeAndClose(int fd, const std::string& content) {
    bool written = false;
    {
        const FileSizeSignalHold hold;
        written = writeAll(fd, content) && ::fsync(fd) == 0;
    }
    if (!written) {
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

FileReplaceResult failure(FileReplaceStep step) {
    FileReplaceResult result;
    result.error = errno != 0 ? errno : EIO;
    result.step = step;
    return result;
}

// Creates a file of a new name starting with `prefix`, open for writing, and puts its name in
// `name`. O_EXCL makes sure the name was free, so the file is a new one shared with no other
// name, and nothing planted beforehand (a link, a pipe, a device) is ever opened. -1, with
// errno set, when no file could be made.
int createUniqueFile(const std::string& prefix, std::string& name) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int attempts = 100;
    std::random_device device;
    std::mt19937_64 generator((std::uint64_t{device()} << 32) ^ device() ^
                              static_cast<std::uint64_t>(::getpid()) ^
                              static_cast<std::uint64_t>(std::time(nullptr)));
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i) {
            name += letters[pick(generator)];
        }
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace

std::string replacementPrefix(const std::string& path) {
    return path + ".tmp-";
}

FileReplaceResult replaceFile(const std::string& path, const std::string& content) {
    std::string temporary;
    const int fd = createUniqueFile(replacementPrefix(path), temporary);
    if (fd < 0) {
        return failure(FileReplaceStep::create);
    }
    if (!writeAndClose(fd, content)) {
        const FileReplaceResult result = failure(FileReplaceStep::write);
        ::unlink(temporary.c_str());
        return result;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const FileReplaceResult result = failure(FileReplaceStep::rename);
        ::unlink(temporary.c_str());
        return result;
    }
    syncFolder(folderOf(path));
    return {};
}

} // namespace zeph
