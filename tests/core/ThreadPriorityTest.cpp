/*
 * Checks, on Linux only, that ThreadPriority raises the niceness of the intended threads and
 * leaves the others alone. Threads are identified by kernel id, and their niceness is read before
 * and after each call. WaitingThread supplies live threads that stay parked while they are
 * measured.
 */
#include "engine/core/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace zeph;

namespace {
long callingThread() {
    return syscall(SYS_gettid);
}

// On Linux niceness belongs to the single thread, so a thread id is valid here and reads that
// thread alone.
int nicenessOf(long thread) {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

// Niceness ends at 19, so a thread already there stays at 19.
int lowered(int niceness) {
    return std::min(niceness + ThreadPriority::drawingNiceness, 19);
}

// A thread that tells its id and waits until released.
class WaitingThread {
public:
    WaitingThread()
        : thread([this] {
              std::unique_lock<std::mutex> lock(mutex);
              id = callingThread();
              changed.notify_all();
              // Waiting releases the mutex, which lets the constructor wake and read the id.
              changed.wait(lock, [this] { return released; });
          }) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return id != 0; });
    }
    ~WaitingThread() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        thread.join();
    }
    long id = 0;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // Declared last, so the mutex, the condition and the flags exist before the thread starts to
    // use them.
    std::thread thread;
};
} // namespace

TEST(ThreadPriorityTest, ThreadsStartedSinceAListAreLoweredAndTheCallerIsNot) {
    WaitingThread before;
    const std::vector<long> earlier = ThreadPriority::currentThreads();
    // Both threads must be in the list, or the call below would treat them as newly started.
    ASSERT_NE(std::find(earlier.begin(), earlier.end(), callingThread()), earlier.end());
    ASSERT_NE(std::find(earlier.begin(), earlier.end(), before.id), earlier.end());
    WaitingThread after;
    const int ownNiceness = nicenessOf(callingThread());
    const int beforeNiceness = nicenessOf(before.id);
    const int afterNiceness = nicenessOf(after.id);

    ThreadPriority::lowerThreadsStartedSince(earlier);

    EXPECT_EQ(nicenessOf(after.id), lowered(afterNiceness));
    EXPECT_EQ(nicenessOf(before.id), beforeNiceness);
    EXPECT_EQ(nicenessOf(callingThread()), ownNiceness);
}

TEST(ThreadPriorityTest, CallingThreadIsLoweredAndWhatItStartsInheritsIt) {
    std::atomic<int> own{0};
    std::atomic<int> ownBefore{0};
    std::atomic<int> child{0};
    const int mainNiceness = nicenessOf(callingThread());
    std::thread drawing([&] {
        ownBefore = nicenessOf(callingThread());
        ThreadPriority::lowerCallingThread();
        own = nicenessOf(callingThread());
        std::thread worker([&] { child = nicenessOf(callingThread()); });
        worker.join();
    });
    drawing.join();
    EXPECT_EQ(own.load(), lowered(ownBefore));
    EXPECT_EQ(child.load(), own.load());
    EXPECT_EQ(nicenessOf(callingThread()), mainNiceness);
}

TEST(ThreadPriorityTest, NothingIsLoweredWhenTheEarlierListIsUnknown) {
    WaitingThread thread;
    const int niceness = nicenessOf(thread.id);
    // An empty list means that the earlier threads are unknown. Taken literally, it would make
    // every thread count as new.
    ThreadPriority::lowerThreadsStartedSince({});
    EXPECT_EQ(nicenessOf(thread.id), niceness);
}
#endif
