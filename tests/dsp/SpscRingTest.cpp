/*
 * Checks the ring's capacity, order and emptying on one thread, then its hand-over between two.
 * The threaded test pushes an ascending count, so the consumer knows which value must come next
 * without sharing anything but the ring.
 */
#include "dsp/TempoScanCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

using kiv::dsp::SpscRing;
using kiv::dsp::TempoScanCommandRing;

TEST(SpscRing, HoldsExactlyItsCapacityInOrderAcrossWraps)
{
    TempoScanCommandRing ring;
    std::uint8_t value = 0;
    // Each round moves 65 values through 64 places, so the next one starts one place further on
    // and wraps at a different point.
    for (int round = 0; round < 5; ++round)
    {
        for (int k = 0; k < 64; ++k)
            ASSERT_TRUE(ring.push(std::uint8_t(k + round)));
        EXPECT_FALSE(ring.push(99)) << "full: the 65th is refused";
        EXPECT_EQ(ring.size(), 64u);
        for (int k = 0; k < 64; ++k)
        {
            ASSERT_TRUE(ring.pop(value));
            ASSERT_EQ(value, std::uint8_t(k + round));
        }
        EXPECT_FALSE(ring.pop(value));
        // Leave the indices off a multiple of the capacity for the next round.
        ASSERT_TRUE(ring.push(1));
        ASSERT_TRUE(ring.pop(value));
    }
}

TEST(SpscRing, DiscardAllEmptiesTheRingFromTheConsumerSide)
{
    TempoScanCommandRing ring;
    for (int k = 0; k < 10; ++k)
        ring.push(std::uint8_t(k));
    ring.discardAll();
    std::uint8_t value = 0;
    EXPECT_FALSE(ring.pop(value));
    // The ring must still work after the discard: a leftover would come out first as 0, not 7.
    EXPECT_TRUE(ring.push(7));
    EXPECT_TRUE(ring.pop(value));
    EXPECT_EQ(value, 7);
}

TEST(SpscRing, ProducerAndConsumerThreadsSeeEveryValueOnceInOrder)
{
    SpscRing<std::uint32_t, 64> ring;
    constexpr std::uint32_t kCount = 200000;
    std::thread producer(
        [&ring]
        {
            // k advances only after a successful push, so a full ring delays a value but never
            // skips it.
            for (std::uint32_t k = 0; k < kCount;)
                if (ring.push(k))
                    ++k;
                else
                    std::this_thread::yield();
        });
    std::uint32_t received = 0;
    std::uint32_t outOfOrder = 0;
    std::uint32_t value = 0;
    while (received < kCount)
    {
        if (! ring.pop(value))
        {
            std::this_thread::yield();
            continue;
        }
        // Mismatches are counted, not asserted: an ASSERT would return from the test while the
        // thread is still joinable, which terminates the process.
        outOfOrder += value == received ? 0 : 1;
        ++received;
    }
    producer.join();
    EXPECT_EQ(outOfOrder, 0u);
    // With the producer finished, one more value here would mean a duplicate.
    EXPECT_FALSE(ring.pop(value));
}
