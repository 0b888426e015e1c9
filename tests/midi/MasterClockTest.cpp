/*
 * Drives MasterClock through a recording sink and checks which MIDI real-time bytes it sends and
 * on which sample. Requests made with start and stop are held until the next render, which writes
 * them and the clocks that fall due through the sink's callback. The sink turns offsets into
 * absolute samples, so rendering sample by sample and in whole blocks can be checked on the same
 * scale. Phase carries over from one render to the next, so the render calls in a test must follow
 * one another without gaps.
 */
#include "midi/MasterClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kiv::midi
{
namespace
{
struct Sent
{
    std::uint8_t status;
    std::int64_t sample;
};

// A sink with a message budget, as the processor's output buffer has a byte budget.
struct Sink
{
    std::vector<Sent> sent;
    std::int64_t blockStart = 0;
    // Large enough that it does not run out unless a test lowers it.
    int budget = 1 << 30;

    static bool write(void* context, const std::uint8_t* bytes, int length, int offset)
    {
        auto& sink = *static_cast<Sink*>(context);
        // Real-time messages are a single byte, so another length is refused like a full buffer
        // and would show up in render's return value.
        if (length != 1 || sink.budget <= 0)
            return false;
        --sink.budget;
        // Offsets count from the start of the current render call, so blockStart has to be set
        // before rendering.
        sink.sent.push_back({ bytes[0], sink.blockStart + offset });
        return true;
    }

    std::vector<std::int64_t> samplesOf(std::uint8_t status) const
    {
        std::vector<std::int64_t> samples;
        for (const Sent& message : sent)
            if (message.status == status)
                samples.push_back(message.sample);
        return samples;
    }
};

// Renders the clock one sample at a time, as the block pipeline does.
void renderSamples(MasterClock& clock, Sink& sink, std::int64_t from, std::int64_t to, double rate, double tempo)
{
    for (std::int64_t n = from; n < to; ++n)
    {
        sink.blockStart = n;
        clock.render(1, &Sink::write, &sink, rate, tempo);
    }
}

TEST(MasterClock, TwentyFourClocksPerQuarterFromTheStartsSample)
{
    MasterClock clock;
    Sink sink;
    renderSamples(clock, sink, 0, 300, 48000.0, 120.0);
    EXPECT_TRUE(sink.sent.empty());

    clock.start(true);
    // At 48000 Hz and 120 BPM a clock is due every 48000 * 60 / (120 * 24) = 1000 samples. The
    // first shares sample 300 with the Start, the last of the 48 falls on 47300, and the next
    // would be on 48300, just past the end.
    renderSamples(clock, sink, 300, 300 + 48000, 48000.0, 120.0);
    ASSERT_FALSE(sink.sent.empty());
    EXPECT_EQ(sink.sent[0].status, 0xFA);
    EXPECT_EQ(sink.sent[0].sample, 300);

    const auto clocks = sink.samplesOf(0xF8);
    ASSERT_EQ(clocks.size(), 48u); // one second at 120 BPM is two quarters
    for (std::size_t i = 0; i < clocks.size(); ++i)
        EXPECT_EQ(clocks[i], 300 + 1000 * static_cast<std::int64_t>(i)) << "clock " << i;
}

TEST(MasterClock, FractionalIntervalsLandOnTruncatedSamples)
{
    // 44100 Hz at 120 BPM: a clock every 918.75 samples.
    MasterClock clock;
    Sink sink;
    clock.start(true);
    renderSamples(clock, sink, 0, 4000, 44100.0, 120.0);
    // The exact times are 0, 918.75, 1837.5, 2756.25 and 3675. The fraction must be carried along:
    // adding a truncated 918 each time would give 3672 for the last one.
    EXPECT_EQ(sink.samplesOf(0xF8), (std::vector<std::int64_t> { 0, 918, 1837, 2756, 3675 }));
}

TEST(MasterClock, WholeBlockRenderGivesOffsetsWithinTheBlock)
{
    MasterClock clock;
    Sink sink;
    clock.start(true);
    clock.render(2500, &Sink::write, &sink, 48000.0, 120.0);
    EXPECT_EQ(sink.samplesOf(0xF8), (std::vector<std::int64_t> { 0, 1000, 2000 }));
    sink.sent.clear();
    sink.blockStart = 2500;
    // 500 samples were left of the interval that began at 2000, so this block has its clock at
    // offset 500, which is sample 3000.
    clock.render(1000, &Sink::write, &sink, 48000.0, 120.0);
    EXPECT_EQ(sink.samplesOf(0xF8), (std::vector<std::int64_t> { 3000 }));
}

TEST(MasterClock, StopThenContinueResumesThePhase)
{
    MasterClock clock;
    Sink sink;
    clock.start(true);
    renderSamples(clock, sink, 0, 1500, 48000.0, 120.0);
    clock.stop();
    renderSamples(clock, sink, 1500, 5000, 48000.0, 120.0);
    EXPECT_EQ(sink.samplesOf(0xFC), std::vector<std::int64_t> { 1500 });
    EXPECT_EQ(sink.samplesOf(0xF8), (std::vector<std::int64_t> { 0, 1000 }));

    // Half a clock was left when it stopped; Continue sends the next one after that half.
    clock.start(false);
    // The clock after 1000 was due at 2000, 500 samples after the Stop. Those 500 are counted from
    // the Continue at 5000, giving 5500.
    renderSamples(clock, sink, 5000, 7000, 48000.0, 120.0);
    EXPECT_EQ(sink.samplesOf(0xFB), std::vector<std::int64_t> { 5000 });
    EXPECT_EQ(sink.samplesOf(0xF8), (std::vector<std::int64_t> { 0, 1000, 5500, 6500 }));
    EXPECT_TRUE(sink.samplesOf(0xFA).size() == 1);

    // A fresh Start restarts the phase: a clock at once.
    clock.start(true);
    // Without the restart the next clock would have come at 7500.
    renderSamples(clock, sink, 7000, 7001, 48000.0, 120.0);
    EXPECT_EQ(sink.samplesOf(0xF8).back(), 7000);
}

TEST(MasterClock, StopBeforeStartInOneRender)
{
    MasterClock clock;
    Sink sink;
    // The later request replaces the earlier one in both halves: here only the Start goes out,
    // below only the Stop. The Start must precede the clock of the same sample, since a receiver
    // counts clocks from it.
    clock.stop();
    clock.start(true);
    clock.render(1, &Sink::write, &sink, 48000.0, 120.0);
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].status, 0xFA);
    EXPECT_EQ(sink.sent[1].status, 0xF8);

    clock.start(false);
    clock.stop();
    sink.sent.clear();
    clock.render(1, &Sink::write, &sink, 48000.0, 120.0);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].status, 0xFC);
}

TEST(MasterClock, NothingWithoutUsableTempoRateOrSink)
{
    // The last pair gives 100 * 60 / (300 * 24), about 0.83 samples per clock, which is shorter
    // than one sample. Start is still sent in all four cases.
    const double cases[][2] = { { 48000.0, 0.0 }, { 0.0, 120.0 }, { 48000.0, -5.0 }, { 100.0, 300.0 } };
    for (const auto& c : cases)
    {
        MasterClock clock;
        Sink sink;
        clock.start(true);
        renderSamples(clock, sink, 0, 200, c[0], c[1]);
        EXPECT_TRUE(sink.samplesOf(0xF8).empty()) << c[0] << " Hz, " << c[1] << " BPM";
        EXPECT_EQ(sink.samplesOf(0xFA).size(), 1u);
    }

    MasterClock clock;
    clock.start(true);
    EXPECT_EQ(clock.render(1, nullptr, nullptr, 48000.0, 120.0), 0);
    // With no sink the request stays pending, so it can go out with a later render.
    EXPECT_TRUE(clock.pendingStart);
    Sink sink;
    EXPECT_EQ(clock.render(0, &Sink::write, &sink, 48000.0, 120.0), 0);
    EXPECT_TRUE(sink.sent.empty());
}

TEST(MasterClock, RefusedMessagesAreCounted)
{
    MasterClock clock;
    Sink sink;
    sink.budget = 1;
    clock.start(true);
    // The clocks at 0, 1000 and 2000 are the ones refused, and the return value counts them.
    EXPECT_EQ(clock.render(2500, &Sink::write, &sink, 48000.0, 120.0), 3); // Start kept, three clocks refused
    EXPECT_EQ(sink.sent.size(), 1u);
    EXPECT_FALSE(clock.pendingStart);
}
} // namespace
} // namespace kiv::midi
