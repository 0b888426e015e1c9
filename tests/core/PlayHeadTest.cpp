// The play head slot: a reader on another thread never sees a state torn
// between two publications.
#include "core/PlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST(PlayHeadSlot, AReaderGetsWholeStatesWhileTheAudioThreadPublishes)
{
    kiv::core::PlayHeadSlot slot;
    std::atomic<bool> done { false };
    std::atomic<std::uint64_t> published { 0 };
    std::thread audio(
        [&]
        {
            // Every field follows from one count, so a mixed copy shows.
            for (std::uint64_t k = 1; k <= 200000; ++k)
            {
                kiv::core::PlayHeadState s;
                s.sampleClock = k;
                s.quarter = static_cast<double>(k) * 0.5;
                s.tempo = static_cast<double>(k % 280 + 20);
                s.sampleRate = static_cast<double>(k) + 0.25;
                s.playing = (k & 1u) != 0;
                s.songMode = (k & 2u) != 0;
                slot.publish(s);
                published = k;
            }
            done = true;
        });
    int torn = 0;
    std::uint64_t reads = 0;
    std::uint64_t last = 0;
    while (! done.load() || reads == 0)
    {
        const auto s = slot.read();
        ++reads;
        const auto k = s.sampleClock;
        if (k == 0)
            continue;
        torn += s.quarter != static_cast<double>(k) * 0.5 || s.tempo != static_cast<double>(k % 280 + 20)
                || s.sampleRate != static_cast<double>(k) + 0.25 || s.playing != ((k & 1u) != 0)
                || s.songMode != ((k & 2u) != 0);
        EXPECT_GE(k, last); // never back in time
        last = k;
    }
    audio.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(slot.read().sampleClock, published.load());
}
} // namespace
