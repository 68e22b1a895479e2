#pragma once

#include <ctime>
#include <map>
#include <string>
#include <sys/types.h>

namespace zeph {

// Files that failed to load, each with what its directory entry looked like then, so that a
// file read over and over (an object file dropped on every spawn pass) is read, parsed and
// reported once rather than on every use, until it changes. Only the file's own entry is
// looked at: a failure that came from a file it includes is remembered until the file itself
// changes.
class FailedFiles {
public:
    // Whether `path` was recorded and still looks as it did then: the same file (device and
    // inode) with the same size and modification time, or still missing with the same error.
    bool unchangedSinceFailure(const std::string& path) const;
    // Records that `path` failed to load, as it looks now.
    void recordFailure(const std::string& path);
    // Drops the record of `path`, once it loaded.
    void forget(const std::string& path);

    bool empty() const { return failures.empty(); }

private:
    // What ::stat tells about a path; `error` is its errno when it failed, else 0.
    struct Stamp {
        int error = 0;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Stamp& other) const;
    };
    static Stamp stampOf(const std::string& path);

    std::map<std::string, Stamp> failures;
};

} // namespace zeph
