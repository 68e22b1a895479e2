#pragma once

#include <cstddef>

namespace zeph {

// Freed node blocks, kept by the thread that freed them for its next node of the same block
// size. Scenes make and delete nodes by the thousand (a level loaded and left, objects spawned
// and despawned every second), and each round through the C library's allocator costs a search
// of its bins and, once it has given the memory back to the system, a page fault for every few
// nodes. A thread keeps at most `kMaxBytes` and a few block sizes; anything beyond goes back to
// the allocator at once. A thread's blocks are freed when it ends.
//
// Off in sanitizer builds: reused blocks would hide a node used after its deletion from
// AddressSanitizer, and a block handed between threads without the allocator's own
// synchronisation could confuse ThreadSanitizer.
class NodeBlockCache {
public:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kEnabled = false;
#else
    // Whether blocks are kept at all in this build.
    static constexpr bool kEnabled = true;
#endif
    // Bytes of blocks one thread keeps at most.
    static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;
    // Distinct block sizes one thread keeps; a game has a handful of node classes.
    static constexpr std::size_t kSizes = 8;

    // A kept block of `size` bytes, or null when the thread keeps none of that size.
    static void* take(std::size_t size);
    // Keeps `block` (from malloc, `size` bytes) for a later take on this thread. False when it
    // is not kept (the cache is full, holds other sizes, is off, or the thread is ending):
    // the caller frees it.
    static bool keep(void* block, std::size_t size);
    // The bytes this thread keeps now.
    static std::size_t keptBytes();
    // Frees every block this thread keeps, for example after leaving a large scene.
    static void release();
};

} // namespace zeph
