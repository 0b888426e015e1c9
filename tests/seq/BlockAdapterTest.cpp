#include "seq/Arpeggiator.h"
#include "seq/BlockAdapter.h"
#include "seq/Pattern.h"
#include "seq/Playback.h"
#include "seq/Store.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using kiv::seq::Arpeggiator;
using kiv::seq::BlockAdapter;
using kiv::seq::Event;
using kiv::seq::EventType;
using kiv::seq::Pattern;
using kiv::seq::Playback;
using kiv::seq::Store;
using kiv::seq::Transport;

namespace
{

constexpr double kRate = 48000.0;
constexpr double kQuarterPerSample = 1.0 / 24000.0;  // at 120 bpm
constexpr int kBlock = 512;

struct Seen
{
    EventType type;
    int offset;
    int part;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << static_cast<int>(s.type) << " @" << s.offset << " part " << s.part << "}";
}

class BlockAdapterTest : public ::testing::Test
{
protected:
    std::unique_ptr<Store> store = std::make_unique<Store>();
    Playback playback;
    Arpeggiator arp;
    std::unique_ptr<BlockAdapter> adapter = std::make_unique<BlockAdapter>();

    static Transport playingAt(double quarter)
    {
        Transport t;
        t.hasPosition = true;
        t.isPlaying = true;
        t.positionQuarters = quarter;
        t.bpm = 120.0;
        return t;
    }

    static Transport loopingAt(double quarter, double start, double end)
    {
        Transport t = playingAt(quarter);
        t.isLooping = true;
        t.loopStartQuarters = start;
        t.loopEndQuarters = end;
        return t;
    }

    void block(const Transport& t, int samples = kBlock, bool withArp = true)
    {
        adapter->prepareBlock(*store, playback, samples, kRate, t, withArp ? &arp : nullptr);
    }

    std::vector<Seen> seen() const
    {
        std::vector<Seen> out;
        for (std::uint64_t i = 0; i < adapter->count; ++i)
        {
            const Event& e = adapter->events[i];
            out.push_back({e.type, e.offset, e.part});
        }
        return out;
    }
};

} // namespace

TEST_F(BlockAdapterTest, HostStartSeeksToTheHostPosition)
{
    store->editPattern().setTrigger(0, 4, true);
    block(playingAt(1.0));
    EXPECT_TRUE(adapter->restarted);
    EXPECT_TRUE(adapter->hostRunning);
    EXPECT_TRUE(playback.playing);
    EXPECT_EQ(seen(), (std::vector<Seen>{{EventType::Trigger, 0, 0}}));
    EXPECT_DOUBLE_EQ(adapter->expectedQuarters, 1.0 + kBlock * kQuarterPerSample);
}

TEST_F(BlockAdapterTest, OnlyJumpsOfMoreThanOneAndAHalfSamplesReseek)
{
    struct Case
    {
        double samplesOff;
        bool reseek;
    };
    for (const Case c : {Case{0.0, false}, Case{1.4, false}, Case{-1.4, false}, Case{1.6, true},
                         Case{-2.0, true}, Case{48000.0, true}})
    {
        SCOPED_TRACE(c.samplesOff);
        playback = Playback{};
        adapter->reset();
        block(playingAt(2.0));
        const double next = adapter->expectedQuarters + c.samplesOff * kQuarterPerSample;
        block(playingAt(next));
        EXPECT_EQ(adapter->restarted, c.reseek);
        if (c.reseek)
        {
            // The new position is where the host says, not where playback ran to.
            const double steps = next / 0.25;
            EXPECT_EQ(playback.step, static_cast<int>(steps) % 16);
        }
    }
}

TEST_F(BlockAdapterTest, LoopWrapInsideTheBlockEmitsRestartAtTheWrapSample)
{
    store->editPattern().setTrigger(0, 0, true);
    arp.setPart(2);
    arp.setPositions(0.0f, 0.5f);  // drum retrigger every quarter
    arp.setTouch(true, false);

    block(loopingAt(1.0 - 612 * kQuarterPerSample, 0.0, 1.0));
    block(loopingAt(1.0 - 100 * kQuarterPerSample, 0.0, 1.0));
    EXPECT_FALSE(adapter->restarted);
    EXPECT_TRUE(adapter->loopWrapped);
    // Restart first, then the loop start's pattern step, then the rephased arpeggio.
    EXPECT_EQ(seen(), (std::vector<Seen>{{EventType::Restart, 100, 0},
                                         {EventType::Trigger, 100, 0},
                                         {EventType::Trigger, 100, 2}}));
    EXPECT_NEAR(adapter->expectedQuarters, 412 * kQuarterPerSample, 1e-12);
    EXPECT_EQ(playback.step, 0);

    // The host wraps too, so the following block runs on undisturbed.
    block(loopingAt(412 * kQuarterPerSample, 0.0, 1.0));
    EXPECT_FALSE(adapter->restarted);
    EXPECT_FALSE(adapter->loopWrapped);
    EXPECT_EQ(adapter->count, 0u);
}

TEST_F(BlockAdapterTest, LoopWrapAtTheBlockEndIsReportedByTheNextBlock)
{
    store->editPattern().setTrigger(0, 0, true);
    block(loopingAt(1.0 - 2 * kBlock * kQuarterPerSample, 0.0, 1.0));
    block(loopingAt(1.0 - kBlock * kQuarterPerSample, 0.0, 1.0));
    EXPECT_FALSE(adapter->loopWrapped);
    EXPECT_FALSE(adapter->restarted);
    EXPECT_TRUE(adapter->restartPending);
    EXPECT_EQ(adapter->count, 0u);

    block(loopingAt(0.0, 0.0, 1.0));
    EXPECT_TRUE(adapter->restarted);
    EXPECT_FALSE(adapter->restartPending);
    EXPECT_EQ(seen(), (std::vector<Seen>{{EventType::Trigger, 0, 0}}));
}

TEST_F(BlockAdapterTest, PositionPastTheLoopEndWrapsAtTheBlockStart)
{
    store->editPattern().setTrigger(0, 1, true);
    block(loopingAt(1.25, 0.0, 1.0));  // lands on quarter 0.25: step 1
    EXPECT_TRUE(adapter->restarted);
    EXPECT_FALSE(adapter->loopWrapped);
    EXPECT_EQ(seen(), (std::vector<Seen>{{EventType::Trigger, 0, 0}}));
}

TEST_F(BlockAdapterTest, HostStopStopsPlaybackAndLeavesOnlyTheArpeggiator)
{
    store->editPattern().setTrigger(0, 0, true);
    store->editPattern().setTrigger(0, 1, true);
    block(playingAt(0.0));
    ASSERT_TRUE(playback.playing);

    arp.setPart(3);
    arp.setTouch(true, false);
    Transport stopped = playingAt(0.0);
    stopped.isPlaying = false;
    block(stopped, 12000);
    EXPECT_TRUE(adapter->stopped);
    EXPECT_FALSE(adapter->hostRunning);
    EXPECT_FALSE(playback.playing);
    for (const Seen& s : seen())
        EXPECT_EQ(s.part, 3) << s;  // no pattern step at 6000
    EXPECT_FALSE(seen().empty());

    block(stopped);
    EXPECT_FALSE(adapter->stopped);  // reported once

    // A position that is not finite counts as stopped as well.
    block(playingAt(0.0));
    ASSERT_TRUE(playback.playing);
    block(playingAt(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(adapter->stopped);
    EXPECT_FALSE(playback.playing);
}

TEST_F(BlockAdapterTest, WithoutHostPositionTheOwnTransportRuns)
{
    store->editPattern().setTrigger(0, 1, true);
    Transport none;
    block(none, 7000);
    EXPECT_EQ(adapter->count, 0u);  // not started

    playback.start(0);
    block(none, 7000);
    EXPECT_FALSE(adapter->hostRunning);
    EXPECT_EQ(seen(), (std::vector<Seen>{{EventType::Trigger, 6000, 0}}));
}

TEST_F(BlockAdapterTest, FullBufferDropsEventsAndReportsOverflow)
{
    Pattern& p = store->editPattern();
    for (int part = 0; part < 16; ++part)
    {
        p.rollParts[static_cast<std::size_t>(part)] = true;
        for (int s = 0; s < 16; ++s)
            p.setTrigger(part, s, true);
    }
    p.setRollType(4);
    block(playingAt(0.0), 120000);  // 20 steps of 14 x 4 + 2 hits
    EXPECT_EQ(adapter->count, static_cast<std::uint64_t>(kiv::seq::kBlockEvents));
    EXPECT_TRUE(adapter->overflow);
    EXPECT_EQ(adapter->events[kiv::seq::kBlockEvents - 1].type, EventType::Trigger);

    block(playingAt(adapter->expectedQuarters));
    EXPECT_FALSE(adapter->overflow);
}

TEST_F(BlockAdapterTest, ArpeggioEventsAreMergedInOffsetAndTypeOrder)
{
    const auto event = [](EventType type, int offset, int part)
    {
        Event e;
        e.type = type;
        e.offset = offset;
        e.part = static_cast<std::uint8_t>(part);
        return e;
    };
    BlockAdapter& a = *adapter;
    BlockAdapter::append(&a, event(EventType::Motion, 3, 1));
    BlockAdapter::append(&a, event(EventType::Trigger, 3, 1));
    BlockAdapter::append(&a, event(EventType::Trigger, 8, 1));
    BlockAdapter::appendArp(&a, event(EventType::Trigger, 3, 9));
    BlockAdapter::appendArp(&a, event(EventType::Release, 3, 9));
    BlockAdapter::appendArp(&a, event(EventType::Trigger, 0, 9));
    BlockAdapter::appendArp(&a, event(EventType::Restart, 8, 0));
    a.baseOffset = 10;
    BlockAdapter::appendArp(&a, event(EventType::Trigger, 0, 9));
    EXPECT_EQ(seen(), (std::vector<Seen>{{EventType::Trigger, 0, 9},
                                         {EventType::Motion, 3, 1},
                                         {EventType::Release, 3, 9},
                                         {EventType::Trigger, 3, 1},
                                         {EventType::Trigger, 3, 9},
                                         {EventType::Restart, 8, 0},
                                         {EventType::Trigger, 8, 1},
                                         {EventType::Trigger, 10, 9}}));

    Event out;
    int taken = 0;
    while (a.takeDue(3, out))
        ++taken;
    EXPECT_EQ(taken, 5);
    EXPECT_TRUE(a.takeDue(8, out));
    EXPECT_EQ(out.type, EventType::Restart);
}

TEST_F(BlockAdapterTest, BadBlockArgumentsOnlyClearTheBlock)
{
    store->editPattern().setTrigger(0, 0, true);
    block(playingAt(0.0));
    ASSERT_EQ(adapter->count, 1u);
    adapter->prepareBlock(*store, playback, 0, kRate, playingAt(1.0), &arp);
    EXPECT_EQ(adapter->count, 0u);
    adapter->prepareBlock(*store, playback, kBlock, 0.0, playingAt(1.0), &arp);
    EXPECT_EQ(adapter->count, 0u);
    EXPECT_FALSE(adapter->restarted);
}
