#include "song/LiveCapture.h"
#include "song/Timeline.h"

#include "support/StereoWav.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace kiv::song;

namespace
{

constexpr int kProducers = 4;
constexpr int kPerProducer = 1000; // 4000 in all: fewer than the ring holds, so none may be lost

struct HandOff : public ::testing::Test
{
    Song song;
    Timeline timeline;
    std::unique_ptr<SongCapture> capture = std::make_unique<SongCapture>();

    void SetUp() override
    {
        song.positions = { { 0, 0 }, { 0, 0 } };
        Catalogue catalogue {};
        catalogue[0].quarters = 4.0;
        timeline = buildTimeline(song, catalogue);
    }

    // Producer t pushes `count` knob moves for part t, parameter i and value i,
    // at song times spread over the song.
    std::vector<std::thread> startProducers(std::atomic<int>& started, int count)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kProducers; ++t)
            threads.emplace_back(
                [this, t, count, &started]
                {
                    started.fetch_add(1);
                    for (int i = 0; i < count; ++i)
                        capture->push((i % 700) * 0.01, EventType::Knob, t, i, float(i));
                });
        return threads;
    }
};

} // namespace

// Producers on four threads while the message thread drains: every capture
// arrives once and whole, and again on the ring's next lap.
TEST_F(HandOff, LiveCaptureHandOffDeliversEveryCaptureOnce)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        Song recorded = song;
        ASSERT_TRUE(capture->arm(recorded, timeline, 0.0));
        std::atomic<int> started { 0 };
        auto producers = startProducers(started, kPerProducer);
        ASSERT_TRUE(kiv::test::waitFor(
            [&]
            {
                capture->drain();
                return capture->recorder.events.size() >= std::size_t(kProducers * kPerProducer / 2);
            }));
        for (auto& t : producers)
            t.join();
        ASSERT_TRUE(capture->finish(recorded, 7.5));
        EXPECT_EQ(capture->droppedCount(), 0u);

        ASSERT_EQ(recorded.events.size(), std::size_t(kProducers * kPerProducer));
        std::set<std::pair<int, int>> seen;
        for (const Event& e : recorded.events)
        {
            EXPECT_EQ(e.type, EventType::Knob);
            EXPECT_EQ(e.value, float(e.parameter)); // no torn slot
            EXPECT_TRUE(seen.insert({ e.part, e.parameter }).second);
        }
        EXPECT_EQ(seen.size(), std::size_t(kProducers * kPerProducer));
    }
}

// Finishing while producers still push: the pass merges only whole captures
// pushed before it ended, and later pushes reach nothing.
TEST_F(HandOff, LiveCaptureHandOffFinishesWhileProducersPush)
{
    Song recorded = song;
    ASSERT_TRUE(capture->arm(recorded, timeline, 0.0));
    std::atomic<int> started { 0 };
    auto producers = startProducers(started, kPerProducer);
    ASSERT_TRUE(kiv::test::waitFor([&] { return started.load() == kProducers; }));
    const bool merged = capture->finish(recorded, 7.5);
    for (auto& t : producers)
        t.join();

    EXPECT_TRUE(merged);
    EXPECT_LE(recorded.events.size(), std::size_t(kProducers * kPerProducer));
    std::set<std::pair<int, int>> seen;
    for (const Event& e : recorded.events)
    {
        EXPECT_EQ(e.value, float(e.parameter));
        EXPECT_TRUE(seen.insert({ e.part, e.parameter }).second);
    }

    // Nothing pushed after the end was written into the ring: a drain now
    // would hand it to the closed recorder, which refuses and counts it.
    capture->drain();
    EXPECT_EQ(capture->droppedCount(), 0u);
}
