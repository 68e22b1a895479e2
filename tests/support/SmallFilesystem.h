#pragma once

#include <string>

namespace zeph {

// A real, small file system of its own: a tmpfs of `options` (for example "size=64k" or
// "nr_inodes=16") mounted on a fresh folder under the system's temporary folder, unmounted and
// removed when the object goes. Mounting needs the right to mount (root, as the test machines
// run); without it `mounted()` is false and `reason()` says why.
class SmallFilesystem {
public:
    explicit SmallFilesystem(const std::string& options);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return isMounted; }
    const std::string& reason() const { return failure; }
    const std::string& path() const { return folder; }

    // Writes `name` until the file system refuses more data; the error number of that refusal
    // (ENOSPC when it is full).
    int fillWithData(const std::string& name) const;
    // Makes empty files until no more can be made; the error number of the refusal.
    int fillWithFiles(const std::string& prefix) const;

private:
    std::string folder;
    std::string failure;
    bool isMounted = false;
};

} // namespace zeph
