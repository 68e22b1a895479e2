#include "engine/scene/NodeBlockCache.h"

#include <array>
#include <cstdlib>

namespace zeph {

namespace {

// The kept blocks of one size, linked through their first bytes.
struct Bin {
    std::size_t size = 0; // 0 while the bin is unused
    void* first = nullptr;
};

struct ThreadBlocks {
    std::array<Bin, NodeBlockCache::kSizes> bins;
    std::size_t bytes = 0;

    ThreadBlocks();
    ~ThreadBlocks();
    void freeAll();
    Bin* binFor(std::size_t size, bool claim);
};

// Where this thread's blocks are. Nodes deleted after they were freed, late in the thread's
// exit (by other thread-local or static objects), go straight back to the allocator.
enum class State : unsigned char { NotMade, Alive, Ended };
thread_local State state = State::NotMade;

ThreadBlocks* threadBlocks() {
    if (state == State::Ended) {
        return nullptr;
    }
    thread_local ThreadBlocks blocks;
    return &blocks;
}

ThreadBlocks::ThreadBlocks() {
    state = State::Alive;
}

ThreadBlocks::~ThreadBlocks() {
    state = State::Ended;
    freeAll();
}

void ThreadBlocks::freeAll() {
    for (Bin& bin : bins) {
        while (bin.first != nullptr) {
            void* block = bin.first;
            bin.first = *static_cast<void**>(block);
            std::free(block);
        }
        bin.size = 0;
    }
    bytes = 0;
}

Bin* ThreadBlocks::binFor(std::size_t size, bool claim) {
    for (Bin& bin : bins) {
        if (bin.size == size) {
            return &bin;
        }
    }
    if (!claim) {
        return nullptr;
    }
    // An empty bin of another size is taken over: the sizes in use change with the scene.
    for (Bin& bin : bins) {
        if (bin.first == nullptr) {
            bin.size = size;
            return &bin;
        }
    }
    return nullptr;
}

} // namespace

void* NodeBlockCache::take(std::size_t size) {
    ThreadBlocks* blocks = kEnabled ? threadBlocks() : nullptr;
    Bin* bin = blocks != nullptr ? blocks->binFor(size, false) : nullptr;
    if (bin == nullptr || bin->first == nullptr) {
        return nullptr;
    }
    void* block = bin->first;
    bin->first = *static_cast<void**>(block);
    blocks->bytes -= size;
    return block;
}

bool NodeBlockCache::keep(void* block, std::size_t size) {
    ThreadBlocks* blocks = kEnabled ? threadBlocks() : nullptr;
    if (blocks == nullptr || size < sizeof(void*) || blocks->bytes + size > kMaxBytes) {
        return false;
    }
    Bin* bin = blocks->binFor(size, true);
    if (bin == nullptr) {
        return false;
    }
    *static_cast<void**>(block) = bin->first;
    bin->first = block;
    blocks->bytes += size;
    return true;
}

std::size_t NodeBlockCache::keptBytes() {
    const ThreadBlocks* blocks = kEnabled ? threadBlocks() : nullptr;
    return blocks != nullptr ? blocks->bytes : 0;
}

void NodeBlockCache::release() {
    if (ThreadBlocks* blocks = kEnabled ? threadBlocks() : nullptr) {
        blocks->freeAll();
    }
}

} // namespace zeph
