#include "engine/core/files/FileReplace.h"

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
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* next = static_cast<const char*>(data);
    std::size_t left = size;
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

ReplacementFile::~ReplacementFile() {
    if (inPlace) {
        close();
    } else {
        discard();
    }
}

FileReplaceResult ReplacementFile::create(const std::string& path) {
    if (isOpen()) {
        close();
    }
    target = path;
    inPlace = false;
    descriptor = createUniqueFile(replacementPrefix(path), temporary);
    if (descriptor < 0) {
        temporary.clear();
        return failure(FileReplaceStep::create);
    }
    return {};
}

FileReplaceResult ReplacementFile::append(const void* data, std::size_t size) {
    if (!isOpen()) {
        errno = EBADF;
        return failure(FileReplaceStep::write);
    }
    unsynced = true;
    const FileSizeSignalHold hold;
    if (!writeAll(descriptor, data, size)) {
        return failure(FileReplaceStep::write);
    }
    return {};
}

FileReplaceResult ReplacementFile::putInPlace() {
    if (!isOpen()) {
        errno = EBADF;
        return failure(FileReplaceStep::rename);
    }
    if (inPlace) {
        return {};
    }
    if (::fsync(descriptor) != 0) {
        const FileReplaceResult result = failure(FileReplaceStep::write);
        discard();
        return result;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const FileReplaceResult result = failure(FileReplaceStep::rename);
        discard();
        return result;
    }
    inPlace = true;
    unsynced = false;
    temporary.clear();
    syncFolder(folderOf(target));
    return {};
}

FileReplaceResult ReplacementFile::close() {
    if (!isOpen()) {
        return {};
    }
    if (!inPlace) {
        discard();
        return {};
    }
    // What was appended after the rename goes to the disk before the file counts as written.
    const bool synced = !unsynced || ::fsync(descriptor) == 0;
    const int syncError = errno;
    const bool closed = ::close(descriptor) == 0;
    descriptor = -1;
    inPlace = false;
    unsynced = false;
    if (!synced) {
        errno = syncError;
    }
    return synced && closed ? FileReplaceResult{} : failure(FileReplaceStep::write);
}

void ReplacementFile::discard() {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}

std::string replacementPrefix(const std::string& path) {
    return path + ".tmp-";
}

FileReplaceResult replaceFile(const std::string& path, const std::string& content) {
    return replaceFile(path, content.data(), content.size());
}

FileReplaceResult replaceFile(const std::string& path, const void* data, std::size_t size) {
    ReplacementFile file;
    FileReplaceResult result = file.create(path);
    if (result.ok()) {
        result = file.append(data, size);
    }
    if (result.ok()) {
        result = file.putInPlace();
    }
    if (result.ok()) {
        result = file.close();
    }
    return result;
}

} // namespace zeph
