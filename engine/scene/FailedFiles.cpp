/*
 * Remembers costly load failures by comparing file stamps taken with ::stat.
 */
#include "engine/scene/FailedFiles.h"

#include <cerrno>
#include <sys/stat.h>

namespace zeph {

bool FailedFiles::Stamp::operator==(const Stamp& other) const {
    // A failed lookup leaves the other fields at their defaults, so the error codes alone decide;
    // a file that has vanished never equals its recorded stamp.
    if (error != 0 || other.error != 0) {
        return error == other.error;
    }
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FailedFiles::Stamp FailedFiles::stampOf(const std::string& path) {
    Stamp stamp;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A failed stamp must carry a nonzero error, since 0 means the fields are valid.
        stamp.error = errno != 0 ? errno : ENOENT;
        return stamp;
    }
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    return stamp;
}

bool FailedFiles::unchangedSinceFailure(const std::string& path) const {
    const auto found = failures.find(path);
    // The file system is asked only about recorded paths.
    return found != failures.end() && found->second == stampOf(path);
}

void FailedFiles::recordFailure(const std::string& path) {
    const Stamp stamp = stampOf(path);
    if (stamp.error != 0 || stamp.size < kCostlyBytes) {
        // Drops an older record too: a file cut from 65536 to 65535 bytes is no longer remembered.
        failures.erase(path);
        return;
    }
    failures[path] = stamp;
}

void FailedFiles::forget(const std::string& path) {
    failures.erase(path);
}

} // namespace zeph
