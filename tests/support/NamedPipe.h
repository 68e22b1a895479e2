#pragma once

#include <functional>
#include <string>

namespace zeph {

// A named pipe (FIFO) in a fresh temporary directory; both are removed with the object.
class NamedPipe {
public:
    explicit NamedPipe(const std::string& name);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const std::string& path() const { return pipePath; }

    // Runs `read`, which is meant to refuse the pipe without waiting for a writer. Should it
    // block on the pipe instead, the pipe's writing end is opened and closed again until it
    // returns, so that the test ends either way. True when that rescue was needed.
    bool blocks(const std::function<void()>& read) const;

private:
    std::string directory;
    std::string pipePath;
};

} // namespace zeph
