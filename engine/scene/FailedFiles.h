#pragma once

#include <ctime>
#include <map>
#include <string>
#include <sys/types.h>

namespace zeph {

// Files that failed to load and would cost real time or memory to read again, each with what
// its directory entry looked like then, so that such a file used over and over (an object file
// dropped on every spawn pass) is read, parsed and reported once rather than on every use,
// until it changes. An ordinary failure (a missing file, an empty name, a small broken file, an
// unregistered type) is cheap to meet again and is not remembered: it is tried, and reported,
// on every use. Only the file's own entry is looked at: a failure that came from a file it
// includes is remembered (when the file itself is large) until the file itself changes.
class FailedFiles {
public:
    // Failed files of at least this many bytes (64 KiB) are remembered. Reading and parsing a
    // file below it costs at most a millisecond or two, a tenth of a tick, even on a busy
    // machine; the cost then grows faster than the size (a quarter of a megabyte takes some
    // 25 ms, a megabyte over 100 ms, and a broken file's report copies it whole). Hand-written
    // object files are a kilobyte or two and the game's largest scene file is 6 KB. Every file
    // the loader refuses is far larger: one refused as too dense holds more than a million
    // values of one character or more, one refused as too large more than 64 MiB.
    static constexpr off_t kCostlyBytes = 64 * 1024;

    // Whether `path` was recorded and still looks as it did then: the same file (device and
    // inode) with the same size and modification time.
    bool unchangedSinceFailure(const std::string& path) const;
    // Records that `path` failed to load, as it looks now, when it is at least kCostlyBytes
    // long; a shorter file (or a missing one) is forgotten instead.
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
