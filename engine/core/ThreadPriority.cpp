#include "engine/core/ThreadPriority.h"

#include <algorithm>

#ifdef __linux__
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zeph {

namespace ThreadPriority {

#ifdef __linux__
namespace {
long callingThread() {
    return syscall(SYS_gettid);
}

// On Linux a thread's niceness is its own: setpriority with a thread id changes that thread
// only. Raising niceness needs no privilege; a failure leaves the thread as it was.
void lower(long thread) {
    const auto id = static_cast<id_t>(thread);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id);
    if (current == -1 && errno != 0) {
        return;
    }
    setpriority(PRIO_PROCESS, id, current + drawingNiceness);
}
} // namespace

std::vector<long> currentThreads() {
    std::vector<long> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return threads;
    }
    while (const dirent* entry = readdir(tasks)) {
        char* end = nullptr;
        const long thread = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0') {
            threads.push_back(thread);
        }
    }
    closedir(tasks);
    return threads;
}

void lowerCallingThread() {
    lower(callingThread());
}

void lowerThreadsStartedSince(const std::vector<long>& earlier) {
    if (earlier.empty()) {
        return; // threads could not be listed before: nothing is known to be new
    }
    const long self = callingThread();
    for (const long thread : currentThreads()) {
        if (thread != self && std::find(earlier.begin(), earlier.end(), thread) == earlier.end()) {
            lower(thread);
        }
    }
}
#else
std::vector<long> currentThreads() {
    return {};
}
void lowerCallingThread() {}
void lowerThreadsStartedSince(const std::vector<long>&) {}
#endif

} // namespace ThreadPriority

} // namespace zeph
