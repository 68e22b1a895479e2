#pragma once

#include <vector>

namespace zeph {

// Scheduling priority of drawing relative to the logic loop.
//
// The logic loop sleeps most of each 1/60 s tick and must wake on time; drawing may use every
// processor it can get (a software renderer runs worker threads of its own that rasterise as
// fast as frames come). On a machine with few processors the woken logic thread can then wait
// for a processor long enough to miss its tick. Drawing therefore runs `drawingNiceness` steps
// of niceness below the logic thread: it still gets every processor the logic does not need.
// Linux only; elsewhere these do nothing.
namespace ThreadPriority {

constexpr int drawingNiceness = 10;

// Ids of the threads the process has now; empty where threads cannot be listed.
std::vector<long> currentThreads();

// Lowers the calling thread; threads it starts later inherit its niceness.
void lowerCallingThread();

// Lowers every thread of the process that is not in `earlier` (such as the worker threads a
// graphics driver starts with a window's graphics context), except the calling thread.
void lowerThreadsStartedSince(const std::vector<long>& earlier);

} // namespace ThreadPriority

} // namespace zeph
