// Freed node blocks are kept per thread and handed to the next node of the same size, within
// a bound of bytes and of sizes; sanitizer builds keep none.
#include "engine/scene/NodeBlockCache.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace zeph;

namespace {

struct SpriteSizedNode : Node {
    using Node::Node;
    char payload[200] = {};
};

// Each test starts from a thread that keeps nothing, whatever ran before it.
class NodeBlockCacheTest : public ::testing::Test {
protected:
    void SetUp() override { NodeBlockCache::release(); }
    void TearDown() override { NodeBlockCache::release(); }
};

TEST_F(NodeBlockCacheTest, ADeletedNodesBlockGoesToTheNextNodeOfItsClass) {
    World world(nullptr);
    Node* first = new Node(&world);
    delete first;
    Node* second = new Node(&world);
    auto* larger = new SpriteSizedNode(&world);
    EXPECT_EQ(second == first, NodeBlockCache::kEnabled);
    delete larger;
    delete second;
    // Both blocks are kept now, each for its own class: the order of the news does not matter.
    Node* third = new SpriteSizedNode(&world);
    Node* fourth = new Node(&world);
    EXPECT_EQ(third == larger, NodeBlockCache::kEnabled);
    EXPECT_EQ(fourth == first, NodeBlockCache::kEnabled);
    delete third;
    delete fourth;
    EXPECT_EQ(NodeBlockCache::keptBytes() > 0, NodeBlockCache::kEnabled);
}

TEST_F(NodeBlockCacheTest, HandsOutOnlyBlocksOfTheSizeAskedForLastInFirstOut) {
    constexpr std::size_t size = 1000;
    void* a = std::malloc(size);
    void* b = std::malloc(size);
    const bool keptA = NodeBlockCache::keep(a, size);
    const bool keptB = NodeBlockCache::keep(b, size);
    EXPECT_EQ(keptA, NodeBlockCache::kEnabled);
    EXPECT_EQ(keptB, NodeBlockCache::kEnabled);
    if (!NodeBlockCache::kEnabled) {
        std::free(a);
        std::free(b);
        EXPECT_EQ(NodeBlockCache::take(size), nullptr);
        return;
    }
    EXPECT_EQ(NodeBlockCache::keptBytes(), 2 * size);
    EXPECT_EQ(NodeBlockCache::take(size + 8), nullptr);
    EXPECT_EQ(NodeBlockCache::take(size - 8), nullptr);
    EXPECT_EQ(NodeBlockCache::take(size), b);
    EXPECT_EQ(NodeBlockCache::take(size), a);
    EXPECT_EQ(NodeBlockCache::take(size), nullptr);
    EXPECT_EQ(NodeBlockCache::keptBytes(), 0u);
    std::free(a);
    std::free(b);
}

TEST_F(NodeBlockCacheTest, RefusesBlocksPastItsBytes) {
    if (!NodeBlockCache::kEnabled) {
        GTEST_SKIP() << "sanitizer builds keep no blocks";
    }
    constexpr std::size_t size = 64 * 1024;
    std::size_t kept = 0;
    for (;;) {
        void* block = std::malloc(size);
        if (!NodeBlockCache::keep(block, size)) {
            std::free(block);
            break;
        }
        ++kept;
        ASSERT_LE(NodeBlockCache::keptBytes(), NodeBlockCache::kMaxBytes);
    }
    EXPECT_EQ(kept, NodeBlockCache::kMaxBytes / size);
    EXPECT_EQ(NodeBlockCache::keptBytes(), kept * size);
    NodeBlockCache::release();
    EXPECT_EQ(NodeBlockCache::keptBytes(), 0u);
    EXPECT_EQ(NodeBlockCache::take(size), nullptr);
}

TEST_F(NodeBlockCacheTest, KeepsAFewSizesAndGivesAnEmptiedPlaceToANewOne) {
    if (!NodeBlockCache::kEnabled) {
        GTEST_SKIP() << "sanitizer builds keep no blocks";
    }
    auto keepNew = [](std::size_t size) {
        void* block = std::malloc(size);
        const bool kept = NodeBlockCache::keep(block, size);
        if (!kept) {
            std::free(block);
        }
        return kept;
    };
    for (std::size_t i = 0; i < NodeBlockCache::kSizes; ++i) {
        EXPECT_TRUE(keepNew(3000 + 16 * i)) << "size " << 3000 + 16 * i;
    }
    EXPECT_FALSE(keepNew(2000)) << "every place holds another size";
    EXPECT_TRUE(keepNew(3000)) << "a size already kept takes no new place";
    std::free(NodeBlockCache::take(3016));
    EXPECT_TRUE(keepNew(2000)) << "the emptied place of 3016 takes the new size";
    EXPECT_FALSE(keepNew(3016)) << "and 3016 has no place now";
}

TEST_F(NodeBlockCacheTest, EachThreadKeepsItsOwnBlocks) {
    World world(nullptr);
    Node* node = new Node(&world);
    void* blockOfThisThread = node;
    delete node;
    // A node made on another thread does not get this thread's block, and what that thread
    // kept does not come back here after it ended.
    void* madeElsewhere = nullptr;
    std::size_t keptElsewhere = 0;
    std::thread other([&] {
        Node* made = new Node(&world);
        madeElsewhere = made;
        delete made;
        keptElsewhere = NodeBlockCache::keptBytes();
    });
    other.join();
    EXPECT_NE(madeElsewhere, blockOfThisThread);
    EXPECT_EQ(keptElsewhere > 0, NodeBlockCache::kEnabled);
    Node* again = new Node(&world);
    EXPECT_EQ(static_cast<void*>(again) == blockOfThisThread, NodeBlockCache::kEnabled);
    delete again;
}

} // namespace
