// Published copies: a block keeps what it loaded until it ends, replaced copies
// are freed only when no block runs, and a new copy is recognised by its
// generation even at a reused address.
#include <gtest/gtest.h>

#include "dsp/SpscRing.h"
#include "core/Published.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace
{
struct Snapshot
{
    explicit Snapshot(int v) { values.fill(v); }
    std::array<int, 256> values {};
};
} // namespace

TEST(Published, ARetiredCopyLivesUntilNoBlockRuns)
{
    std::atomic<int> activeBlocks { 0 };
    kiv::core::Published<Snapshot> published;
    published.publish(std::make_shared<Snapshot>(1), activeBlocks);
    const auto* first = published.acquire();
    EXPECT_EQ(first->value->values[0], 1);

    // A block is running and holds the first copy.
    activeBlocks = 1;
    std::weak_ptr<const Snapshot> firstAlive = published.shared();
    published.publish(std::make_shared<Snapshot>(2), activeBlocks);
    EXPECT_EQ(published.retiredCount(), 1u);
    EXPECT_FALSE(firstAlive.expired());
    EXPECT_EQ(first->value->values[255], 1); // still readable by that block

    // The block ends; the next quiet moment frees it.
    activeBlocks = 0;
    published.freeRetiredIfQuiet(activeBlocks);
    EXPECT_EQ(published.retiredCount(), 0u);
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_EQ(published.acquire()->value->values[0], 2);
}

TEST(Published, EveryPublicationHasANewGeneration)
{
    std::atomic<int> activeBlocks { 0 };
    kiv::core::Published<Snapshot> published;
    std::uint64_t last = 0;
    for (int i = 0; i < 100; ++i)
    {
        // Freed copies make address reuse likely; the generation still moves.
        published.publish(std::make_shared<Snapshot>(i), activeBlocks);
        const auto generation = published.acquire()->generation;
        EXPECT_GT(generation, last);
        last = generation;
    }
}

TEST(Published, BlocksReadWholeCopiesWhileAnotherThreadPublishes)
{
    std::atomic<int> activeBlocks { 0 };
    std::mutex lock; // the publisher's own lock, as the store lock is
    kiv::core::Published<Snapshot> published;
    published.publish(std::make_shared<Snapshot>(0), activeBlocks);

    std::atomic<bool> done { false };
    std::thread publisher(
        [&]
        {
            for (int i = 1; i <= 2000; ++i)
            {
                const std::lock_guard<std::mutex> guard(lock);
                published.publish(std::make_shared<Snapshot>(i), activeBlocks);
            }
            done = true;
        });

    int blocks = 0;
    std::uint64_t lastGeneration = 0;
    while (! done.load() || blocks < 100)
    {
        activeBlocks.fetch_add(1);
        const auto* node = published.acquire();
        const int v = node->value->values[0];
        bool whole = true;
        for (int x : node->value->values)
            whole &= x == v;
        const auto generation = node->generation;
        activeBlocks.fetch_sub(1); // from here on the node may be freed
        ASSERT_TRUE(whole);
        ASSERT_GE(generation, lastGeneration);
        lastGeneration = generation;
        ++blocks;
    }
    publisher.join();
    const std::lock_guard<std::mutex> guard(lock);
    published.freeRetiredIfQuiet(activeBlocks);
    EXPECT_EQ(published.retiredCount(), 0u);
}

TEST(SpscRing, RecordsCrossFromTheAudioThreadIntact)
{
    struct Record
    {
        int pattern, part, note;
        double start;
    };
    kiv::dsp::SpscRing<Record, 128> ring;
    constexpr int count = 20000;
    std::thread audio(
        [&]
        {
            for (int i = 0; i < count;)
                if (ring.push({ i, i % 14, i % 128, i * 0.25 }))
                    ++i;
        });
    Record r {};
    for (int expected = 0; expected < count;)
    {
        if (! ring.pop(r))
            continue;
        ASSERT_EQ(r.pattern, expected);
        ASSERT_EQ(r.part, expected % 14);
        ASSERT_EQ(r.start, expected * 0.25);
        ++expected;
    }
    audio.join();
}
