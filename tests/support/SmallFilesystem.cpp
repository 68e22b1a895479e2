/*
 * Mounts a tmpfs with the caller's options on a fresh temporary folder, so that tests can meet
 * real out-of-space errors. The constructor records a setup problem in `failure` instead of
 * throwing it, and the fill methods write until the system refuses, returning that errno.
 */
#include "support/SmallFilesystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace zeph {

SmallFilesystem::SmallFilesystem(const std::string& options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeph-smallfs-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        failure = std::string("cannot make a folder to mount on: ") + std::strerror(errno);
        return;
    }
    // Stored before mounting, so the destructor removes the folder even when the mount fails.
    folder = pattern;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        failure = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    isMounted = true;
}

SmallFilesystem::~SmallFilesystem() {
    // Unmounting comes first, since rmdir cannot remove a mount point.
    if (isMounted) {
        ::umount2(folder.c_str(), MNT_DETACH);
    }
    if (!folder.empty()) {
        ::rmdir(folder.c_str());
    }
}

int SmallFilesystem::fillWithData(const std::string& name) const {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno;
    }
    const std::string block(4096, 'x');
    int error = 0;
    // A short write simply continues; the next one reports the error.
    while (error == 0) {
        const ssize_t written = ::write(fd, block.data(), block.size());
        if (written < 0) {
            error = errno;
        } else if (written == 0) {
            // Without this, repeated zero-byte writes would loop forever.
            error = EIO;
        }
    }
    ::close(fd);
    return error;
}

// Creates empty files, using up inodes rather than data blocks. O_EXCL makes an existing name end
// the loop with EEXIST, so `prefix` should be unused.
int SmallFilesystem::fillWithFiles(const std::string& prefix) const {
    for (int i = 0;; ++i) {
        const std::string path = folder + "/" + prefix + std::to_string(i);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            return errno;
        }
        ::close(fd);
    }
}

} // namespace zeph
