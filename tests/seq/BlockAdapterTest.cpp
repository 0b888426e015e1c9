/*
 * Checks how host transport, pattern playback and arpeggiator are combined into one ordered list
 * of events per audio block. Each call to prepareBlock compares the host position with the one
 * predicted by the previous block and either continues, seeks, wraps inside a loop or stops.
 * Store, playback, arpeggiator and adapter keep their state between calls, so a test plays the
 * host by passing consecutive positions. The adapter's count, event array and flags describe the
 * latest block and must be read before the next one is prepared. The last test compares whole loop
 * passes with onsets computed independently.
 */
#include "seq/Arpeggiator.h"
#include "seq/BlockAdapter.h"
#include "seq/Pattern.h"
#include "seq/Playback.h"
#include "seq/Store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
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
constexpr double kQuarterPerSample = 1.0 / 24000.0; // at 120 bpm
constexpr int kBlock = 512;

// The three event fields these tests compare. The defaulted equality lets whole vectors be checked
// at once, so a surplus, missing or reordered event fails.
struct Seen
{
    EventType type;
    int offset;
    int part;
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this operator by argument lookup and uses it to print readable values when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << static_cast<int>(s.type) << " @" << s.offset << " part " << s.part << "}";
}

// GoogleTest builds a new fixture for each test, so state carries over only between the blocks of
// one test.
class BlockAdapterTest : public ::testing::Test
{
protected:
    std::unique_ptr<Store> store = std::make_unique<Store>();
    Playback playback;
    Arpeggiator arp;
    std::unique_ptr<BlockAdapter> adapter = std::make_unique<BlockAdapter>();

    // Leaves the sample clock unset, so continuity is judged from the quarter position alone
    // unless a test fills in the clock itself.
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

    // An arpeggiator that has not been touched contributes no events, so tests of plain playback
    // can pass it along without effect.
    void block(const Transport& t, int samples = kBlock, bool withArp = true)
    {
        adapter->prepareBlock(*store, playback, samples, kRate, t, withArp ? &arp : nullptr);
    }

    // Reads only the first count entries, the ones that belong to the latest block.
    std::vector<Seen> seen() const
    {
        std::vector<Seen> out;
        for (std::uint64_t i = 0; i < adapter->count; ++i)
        {
            const Event& e = adapter->events[i];
            out.push_back({ e.type, e.offset, e.part });
        }
        return out;
    }
};

} // namespace

// Quarter 1.0 is step 1.0 / 0.25 = 4, and that step must sound at offset 0 although playback had
// not run before.
TEST_F(BlockAdapterTest, HostStartSeeksToTheHostPosition)
{
    store->editPattern().setTrigger(0, 4, true);
    block(playingAt(1.0));
    EXPECT_TRUE(adapter->restarted);
    EXPECT_TRUE(adapter->hostRunning);
    EXPECT_TRUE(playback.playing);
    EXPECT_EQ(seen(), (std::vector<Seen> { { EventType::Trigger, 0, 0 } }));
    // The prediction for the next block is 1 + 512 / 24000, about 1.0213. The following host
    // position is measured against it.
    EXPECT_DOUBLE_EQ(adapter->expectedQuarters, 1.0 + kBlock * kQuarterPerSample);
}

// Without a sample clock, 1/250 quarter is still followed while 1/200 causes a seek, so the limit
// lies between 0.004 and 0.005. A sample clock that advances by exactly one block widens this, as
// 1/100 is then accepted, but a move of whole quarters still seeks.
TEST_F(BlockAdapterTest, HostRoundingIsFollowedAndOnlyRelocationsReseek)
{
    // Offsets from the expected position, in quarters; hosts round to 1/960
    // or 1/1920 quarter, a relocation moves by far more.
    struct Case
    {
        double quartersOff;
        bool withSampleClock;
        bool reseek;
    };
    const double sample = kQuarterPerSample;
    for (const Case c :
         { Case { 0.0, false, false }, Case { 1.4 * sample, false, false }, Case { -2.0 * sample, false, false },
           Case { 1.0 / 1920.0, false, false }, Case { -1.0 / 960.0, false, false }, Case { 1.0 / 250.0, false, false },
           Case { 1.0 / 200.0, false, true }, Case { -1.0 / 100.0, false, true }, Case { 4.0, false, true },
           Case { 1.0 / 100.0, true, false }, Case { -1.0 / 960.0, true, false }, Case { 4.0, true, true },
           Case { -1.0, true, true } })
    {
        SCOPED_TRACE(testing::Message() << c.quartersOff << (c.withSampleClock ? " with sample clock" : ""));
        // Playback and adapter have to be cleared together, so that the first block of each case
        // is a host start and does not get compared with the previous case.
        playback = Playback {};
        adapter->reset();
        Transport first = playingAt(2.0);
        first.hasSamplePosition = c.withSampleClock;
        // This is not the sample that belongs to quarter 2.0. What the case relies on is that the
        // second block's clock is exactly kBlock further on.
        first.samplePosition = 96000;
        block(first);
        const double expected = adapter->expectedQuarters;
        const double next = expected + c.quartersOff;
        Transport second = playingAt(next);
        second.hasSamplePosition = c.withSampleClock;
        second.samplePosition = 96000 + kBlock;
        block(second);
        EXPECT_EQ(adapter->restarted, c.reseek);
        // A reseek goes where the host says; an exact sample clock vouches for
        // playback's own course; without one, playback is pulled to the host
        // over the block.
        if (c.reseek)
        {
            // The step comes from the host position within the 16 steps. With 4.0 quarters off,
            // next is about 6.02, which is timeline step 24 and so step 8.
            EXPECT_EQ(playback.step, static_cast<int>(next / 0.25) % 16);
        }
        else
        {
            // With the sample clock the prediction runs on from expected and ignores the host's
            // deviation. Without it the block ends where the host's position would be after kBlock
            // samples.
            const double end = (c.withSampleClock ? expected : next) + kBlock * sample;
            EXPECT_NEAR(adapter->expectedQuarters, end, 1e-12);
        }
    }
}

// Rounding to 1/960 quarter misplaces the host by up to about 0.0005 quarter, and the tempo
// changes with each block. Neither may cause a seek, or steps near the correction would be lost or
// played twice.
TEST_F(BlockAdapterTest, TempoRampsAndRoundedPositionsPlayEveryStepOnce)
{
    // Sixteenths on part 0; the host ramps from 90 to 140 bpm over four bars
    // and rounds its position to 1/960 quarter, computed from its tempo map.
    for (int s = 0; s < 16; ++s)
        store->editPattern().setTrigger(0, s, true);
    const double from = 90.0, to = 140.0, rampQuarters = 16.0;
    double exact = 0.0;
    std::vector<double> onsetQuarters;
    for (int b = 0; exact < rampQuarters; ++b)
    {
        const double bpm = from + (to - from) * exact / rampQuarters;
        Transport t = playingAt(std::round(exact * 960.0) / 960.0);
        t.bpm = bpm;
        block(t, 441);
        // Only the first block may count as a start.
        EXPECT_EQ(adapter->restarted, b == 0) << "block " << b;
        for (const Seen& e : seen())
            if (e.type == EventType::Trigger)
                onsetQuarters.push_back(exact + e.offset * bpm / (60.0 * kRate));
        // The true position advances unrounded at the block's own tempo, so rounding errors do not
        // add up in the reference.
        exact += 441 * bpm / (60.0 * kRate);
    }
    // Sixteen quarters hold 64 sixteenths. The last block can reach past the ramp, so more onsets
    // are accepted. A lost or doubled step would shift the later entries by a quarter of a quarter
    // note, far above the tolerance of 1/480.
    ASSERT_GE(onsetQuarters.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(onsetQuarters[i], 0.25 * static_cast<double>(i), 1.0 / 480.0) << "step " << i;
}

TEST_F(BlockAdapterTest, LoopWrapInsideTheBlockEmitsRestartAtTheWrapSample)
{
    store->editPattern().setTrigger(0, 0, true);
    arp.setPart(2);
    arp.setPositions(0.0f, 0.5f); // drum retrigger every quarter
    arp.setTouch(true, false);

    // This block ends 100 samples before the loop end, so the next one wraps at offset 100.
    block(loopingAt(1.0 - 612 * kQuarterPerSample, 0.0, 1.0));
    block(loopingAt(1.0 - 100 * kQuarterPerSample, 0.0, 1.0));
    EXPECT_FALSE(adapter->restarted);
    EXPECT_TRUE(adapter->loopWrapped);
    // Restart first, then the loop start's pattern step, then the rephased arpeggio.
    EXPECT_EQ(seen(),
              (std::vector<Seen> {
                  { EventType::Restart, 100, 0 }, { EventType::Trigger, 100, 0 }, { EventType::Trigger, 100, 2 } }));
    // After the wrap, 512 - 100 = 412 samples remain, and the prediction counts them from the loop
    // start.
    EXPECT_NEAR(adapter->expectedQuarters, 412 * kQuarterPerSample, 1e-12);
    EXPECT_EQ(playback.step, 0);

    // The host wraps too, so the following block runs on undisturbed.
    block(loopingAt(412 * kQuarterPerSample, 0.0, 1.0));
    EXPECT_FALSE(adapter->restarted);
    EXPECT_FALSE(adapter->loopWrapped);
    // Samples 412 to 924 of the loop contain no step, as the next one is due at 6000, and the
    // arpeggio repeats only after 24000.
    EXPECT_EQ(adapter->count, 0u);
}

// The second block ends exactly on the loop end, so the wrap belongs to sample 0 of the block
// after it. It is carried over in restartPending, which keeps step 0 from being played twice or
// skipped.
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
    EXPECT_EQ(seen(), (std::vector<Seen> { { EventType::Trigger, 0, 0 } }));
}

TEST_F(BlockAdapterTest, PositionPastTheLoopEndWrapsAtTheBlockStart)
{
    store->editPattern().setTrigger(0, 1, true);
    block(loopingAt(1.25, 0.0, 1.0)); // lands on quarter 0.25: step 1
    EXPECT_TRUE(adapter->restarted);
    // The wrap happens before the first sample, so it counts as a restart and not as a wrap inside
    // the block.
    EXPECT_FALSE(adapter->loopWrapped);
    EXPECT_EQ(seen(), (std::vector<Seen> { { EventType::Trigger, 0, 0 } }));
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
    // Long enough that the pattern's step 1 would sound if playback were still running.
    block(stopped, 12000);
    EXPECT_TRUE(adapter->stopped);
    EXPECT_FALSE(adapter->hostRunning);
    EXPECT_FALSE(playback.playing);
    for (const Seen& s : seen())
        EXPECT_EQ(s.part, 3) << s; // no pattern step at 6000
    EXPECT_FALSE(seen().empty());

    block(stopped);
    EXPECT_FALSE(adapter->stopped); // reported once

    // A position that is not finite counts as stopped as well.
    block(playingAt(0.0));
    ASSERT_TRUE(playback.playing);
    // The host still claims to be playing here, so the position alone brings about the stop.
    block(playingAt(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(adapter->stopped);
    EXPECT_FALSE(playback.playing);
}

// A default Transport carries no host position, so the adapter leaves starting and stopping to
// playback itself.
TEST_F(BlockAdapterTest, WithoutHostPositionTheOwnTransportRuns)
{
    store->editPattern().setTrigger(0, 1, true);
    Transport none;
    block(none, 7000);
    EXPECT_EQ(adapter->count, 0u); // not started

    // Starting after an idle block still puts step 1 at offset 6000, so the 7000 samples before
    // did not advance the pattern.
    playback.start(0);
    block(none, 7000);
    EXPECT_FALSE(adapter->hostRunning);
    EXPECT_EQ(seen(), (std::vector<Seen> { { EventType::Trigger, 6000, 0 } }));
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
    block(playingAt(0.0), 120000); // 20 steps of 14 x 4 + 2 hits
    // The steps ask for 20 x 58 = 1160 events, more than the block can hold. The count stops at
    // the capacity and the surplus is dropped.
    EXPECT_EQ(adapter->count, static_cast<std::uint64_t>(kiv::seq::kBlockEvents));
    EXPECT_TRUE(adapter->overflow);
    EXPECT_EQ(adapter->events[kiv::seq::kBlockEvents - 1].type, EventType::Trigger);

    // Continuing at the predicted position avoids a seek and shows that the overflow flag is
    // cleared for each block.
    block(playingAt(adapter->expectedQuarters));
    EXPECT_FALSE(adapter->overflow);
}

// appendArp inserts by offset first and by type second. At offset 3 the order is Motion, Release,
// Trigger, so a note ends before another starts. With equal offset and type, the arpeggio's event
// goes behind the one already there.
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
    // Arpeggio offsets are relative to baseOffset, so offset 0 is now stored as 10. This keeps the
    // order when the arpeggiator renders the part of a block after a loop wrap.
    a.baseOffset = 10;
    BlockAdapter::appendArp(&a, event(EventType::Trigger, 0, 9));
    EXPECT_EQ(seen(), (std::vector<Seen> { { EventType::Trigger, 0, 9 },
                                           { EventType::Motion, 3, 1 },
                                           { EventType::Release, 3, 9 },
                                           { EventType::Trigger, 3, 1 },
                                           { EventType::Trigger, 3, 9 },
                                           { EventType::Restart, 8, 0 },
                                           { EventType::Trigger, 8, 1 },
                                           { EventType::Trigger, 10, 9 } }));

    Event out;
    int taken = 0;
    // Hands out the events with offset 3 or less one by one: the one at 0 and the four at 3. The
    // read position stays, so the next call continues with the Restart at 8.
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
    // Zero samples and then a zero sample rate: both calls still empty the block and its flags, so
    // events of the previous block cannot be taken again.
    adapter->prepareBlock(*store, playback, 0, kRate, playingAt(1.0), &arp);
    EXPECT_EQ(adapter->count, 0u);
    adapter->prepareBlock(*store, playback, kBlock, 0.0, playingAt(1.0), &arp);
    EXPECT_EQ(adapter->count, 0u);
    EXPECT_FALSE(adapter->restarted);
}

namespace
{
// The default groove: four on the floor, backbeat, eighth hats, a line on S1.
void writeDefaultGroove(Store& store)
{
    // Pairs of a part and its steps. In the one-quarter loop only steps 0 to 3 are reached, so
    // part 1 has to stay silent there.
    const std::vector<std::pair<int, std::vector<int>>> lines = {
        { 0, { 0, 4, 8, 12 } }, { 1, { 4, 12 } }, { 2, { 0, 2, 4, 6, 8, 10, 12, 14 } }, { 9, { 0, 3, 7, 10 } }
    };
    for (const auto& [part, steps] : lines)
        for (const int s : steps)
            store.editPattern().setTrigger(part, s, true);
}
} // namespace

// Plays about eight passes of each loop and compares the absolute sample of each trigger with one
// computed directly from the tempo. This covers loop ends that fall inside blocks, on block edges
// and between two samples.
TEST(BlockAdapterLoops, EveryStepPlaysOncePerPassAtItsExactSample)
{
    struct Loop
    {
        double quarters;
        double bpm;
        int block;
        double rate;
    };
    std::vector<Loop> loops;
    // Block size 441 is the only odd one in the list and so the only one paired with 44100 Hz
    // here.
    for (const double quarters : { 1.0, 2.0, 3.5, 4.0 })
        for (const double bpm : { 60.0, 120.0, 173.0 })
            for (const int block : { 64, 256, 441, 512, 1024 })
                loops.push_back({ quarters, bpm, block, (block % 2) != 0 ? 44100.0 : 48000.0 });
    // Both rates for the cases the faults showed up in.
    loops.push_back({ 1.0, 120.0, 256, 44100.0 });
    loops.push_back({ 2.0, 120.0, 512, 44100.0 });

    constexpr int kPasses = 8;
    for (const Loop& loop : loops)
    {
        SCOPED_TRACE(testing::Message() << loop.quarters << " quarters at " << loop.bpm << " bpm, blocks of "
                                        << loop.block << " at " << loop.rate << " Hz");
        auto store = std::make_unique<Store>();
        writeDefaultGroove(*store);
        Playback playback;
        auto adapter = std::make_unique<BlockAdapter>();
        // This need not be a whole number of samples per step: at 120 bpm and 44100 Hz a quarter
        // has 22050 samples and a sixteenth 5512.5.
        const double samplesPerQuarter = 60.0 * loop.rate / loop.bpm;
        const double passSamples = loop.quarters * samplesPerQuarter;
        // Blocks are rendered whole until this point is reached, so done can end beyond the eighth
        // pass.
        const auto total = static_cast<std::int64_t>(std::ceil(kPasses * passSamples)) - 1;

        // What the host reports: its position wrapped into the loop.
        std::map<int, std::vector<std::int64_t>> onsets;
        std::int64_t done = 0;
        for (; done < total; done += loop.block)
        {
            Transport t;
            t.hasPosition = true;
            t.isPlaying = true;
            t.bpm = loop.bpm;
            // Computed afresh from the sample count for each block, so the simulated host does not
            // accumulate rounding errors.
            t.positionQuarters = std::fmod(static_cast<double>(done) / samplesPerQuarter, loop.quarters);
            t.isLooping = true;
            t.loopStartQuarters = 0.0;
            t.loopEndQuarters = loop.quarters;
            t.hasSamplePosition = true;
            // The sample clock keeps counting through the loop while the quarter position jumps
            // back.
            t.samplePosition = done;
            adapter->prepareBlock(*store, playback, loop.block, loop.rate, t, nullptr);
            // Restart events at the wraps are left out, since only the onsets of notes are
            // compared.
            for (std::uint64_t i = 0; i < adapter->count; ++i)
                if (adapter->events[i].type == EventType::Trigger)
                    onsets[adapter->events[i].part].push_back(done + adapter->events[i].offset);
        }

        for (const int part : { 0, 1, 2, 9 })
        {
            std::vector<std::int64_t> expected;
            // One pass more than kPasses is generated because the last block may reach into it.
            // The comparison with done below removes what was not rendered.
            for (int pass = 0; pass <= kPasses; ++pass)
                for (int s = 0; s < 16; ++s)
                    if (store->editPattern().steps[static_cast<std::size_t>(part)][static_cast<std::size_t>(s)].trigger
                            == 1
                        && 0.25 * s < loop.quarters - 1e-9)
                    {
                        // In a loop of 3.5 quarters, step 14 lies exactly on the end and is left
                        // out by the condition above.
                        const double exact = pass * passSamples + 0.25 * s * samplesPerQuarter;
                        // A step sounds on the first sample that is not before its exact time, so
                        // 5512.5 becomes 5513. The small subtraction keeps a value such as
                        // 6000.0000001 from being pushed to 6001.
                        const auto at = static_cast<std::int64_t>(std::ceil(exact - 1e-6));
                        if (at < done)
                            expected.push_back(at);
                    }
            // For a part without events, operator[] creates an empty vector, which matches an
            // empty expectation.
            EXPECT_EQ(onsets[part], expected) << "part " << part;
        }
    }
}
