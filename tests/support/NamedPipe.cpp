#include "support/NamedPipe.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zeph {

NamedPipe::NamedPipe(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeph-pipe-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        directory = pattern;
        pipePath = directory + "/" + name;
        ::mkfifo(pipePath.c_str(), 0600);
    }
}

NamedPipe::~NamedPipe() {
    std::error_code ignored;
    if (!directory.empty()) {
        std::filesystem::remove_all(directory, ignored);
    }
}

bool NamedPipe::blocks(const std::function<void()>& read) const {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> rescued{false};
    std::thread rescuer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // Only a reader that hangs waits this long; a passing test never does.
        while (!finished.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) {
            // Succeeds only while a reader has the pipe open (or waits in open): it then sees
            // a writer come and go, and reads an empty file.
            const int fd = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                rescued = true;
                ::close(fd);
            }
        }
    });
    read();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    rescuer.join();
    return rescued;
}

} // namespace zeph
