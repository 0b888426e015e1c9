// The host transport as an LV2 host reports it: positions now and then, some
// without the beat, which the reader keeps and runs on between them.
#include <gtest/gtest.h>

#include "plugin/HostPlayHead.h"

#include <optional>
#include <vector>

namespace
{
using PlayHeadPosition = juce::AudioPlayHead::PositionInfo;

// Hands out one scripted position per read (none where the script has none).
struct ScriptedPlayHead : juce::AudioPlayHead
{
    // Reading does not use the position up, so a test has to set this before every read, also to
    // say that the host sent nothing.
    juce::Optional<PositionInfo> next;
    juce::Optional<PositionInfo> getPosition() const override { return next; }
};

// Leaves out what the caller leaves out, so that a missing beat differs from beat 0. A bar always
// comes with a 3/4 signature, which puts the start of bar n at quarter 3n, counting bars from 0.
PlayHeadPosition hostPlayHeadPosition(bool playing, double bpm, juce::int64 frame, std::optional<double> beat,
                                      std::optional<juce::int64> bar = {})
{
    PlayHeadPosition p;
    p.setIsPlaying(playing);
    p.setBpm(bpm);
    p.setTimeInSamples(frame);
    if (beat.has_value())
        p.setPpqPosition(*beat);
    if (bar.has_value())
    {
        p.setBarCount(*bar);
        p.setTimeSignature(juce::AudioPlayHead::TimeSignature { 3, 4 });
    }
    return p;
}
} // namespace

TEST(HostPlayHead, KeepsAndRunsOnTheLastPositionInLv2Only)
{
    struct Read
    {
        // Empty means that the host sends nothing at all, which is different from a position that
        // lacks its beat.
        std::optional<PlayHeadPosition> told; // what the host sends before this block
        bool present;
        double beat;
        juce::int64 frame;
    };
    struct Case
    {
        const char* what;
        std::vector<Read> reads; // blocks of 4800 samples at 48 kHz
    };
    // At 48 kHz 4800 samples are 0.1 s, or 0.2 quarters at 120 bpm. When the tempo drops to 60,
    // the block already played still counts at 120, giving 1.2, and the next adds 0.1. Frame 96000
    // is 2 s or 4 quarters, which lies in bar 1 (3 to 6) and is kept, but not in bar 5 (15 to 18),
    // so 15 is used. In the move, frame 48000 gives 2.0, where running on would give 0.2.
    const Case cases[] = {
        { "a start, then nothing: half a quarter a block at 120 bpm",
          { { hostPlayHeadPosition(true, 120.0, 0, 0.0), true, 0.0, 0 },
            { std::nullopt, true, 0.2, 4800 },
            { std::nullopt, true, 0.4, 9600 } } },
        { "a stop is kept where it is",
          { { hostPlayHeadPosition(false, 120.0, 9600, 0.4), true, 0.4, 9600 }, { std::nullopt, true, 0.4, 9600 } } },
        { "a new tempo runs on from where the transport is",
          { { hostPlayHeadPosition(true, 120.0, 0, 1.0), true, 1.0, 0 },
            { hostPlayHeadPosition(true, 60.0, 4800, std::nullopt), true, 1.2, 4800 },
            { std::nullopt, true, 1.3, 9600 } } },
        { "no beat: from the frame, then on by itself",
          { { hostPlayHeadPosition(true, 120.0, 96000, std::nullopt, 1), true, 4.0, 96000 },
            { hostPlayHeadPosition(true, 120.0, 100800, std::nullopt, 1), true, 4.2, 100800 } } },
        { "no beat, a frame outside the bar it names (a tempo map before it): the bar's start",
          { { hostPlayHeadPosition(true, 120.0, 96000, std::nullopt, 5), true, 15.0, 96000 },
            { std::nullopt, true, 15.2, 100800 } } },
        { "a move without the beat",
          { { hostPlayHeadPosition(true, 120.0, 0, 0.0), true, 0.0, 0 },
            { hostPlayHeadPosition(true, 120.0, 48000, std::nullopt), true, 2.0, 48000 } } },
        { "a host that never tells has no transport", { { std::nullopt, false, 0.0, 0 } } },
    };
    for (const auto& c : cases)
    {
        // A new reader for each case, because it remembers the last position. The host that never
        // tells would otherwise appear to have the transport of the case before it.
        kiv::plugin::HostPlayHead reader;
        ScriptedPlayHead head;
        int block = 0;
        for (const auto& r : c.reads)
        {
            // Also clears the position of the block before, which the play head would otherwise
            // hand out again as if the host had repeated it.
            head.next = r.told.has_value() ? juce::Optional<PlayHeadPosition>(*r.told) : juce::nullopt;
            // The last argument chooses the LV2 behaviour of keeping a position and running it on;
            // the reads at the end of the test pass false.
            const auto host = reader.read(&head, 4800, 48000.0, true);
            EXPECT_EQ(host.present, r.present) << c.what << ", block " << block;
            if (r.present)
            {
                // The beat is a sum of fractions and needs a tolerance, while the frame is a whole
                // number and must match exactly.
                EXPECT_NEAR(host.ppq, r.beat, 1e-12) << c.what << ", block " << block;
                EXPECT_EQ(host.samplePosition, r.frame) << c.what << ", block " << block;
            }
            ++block;
        }
    }

    // A VST3 host reports every block: a block without a position has none.
    kiv::plugin::HostPlayHead reader;
    // One reader serves all three reads, so it has already seen a full position when the later
    // ones come without one or without the beat. Neither may be filled in from what it saw before.
    ScriptedPlayHead head;
    head.next = hostPlayHeadPosition(true, 120.0, 0, 0.0);
    EXPECT_TRUE(reader.read(&head, 4800, 48000.0, false).present);
    head.next = juce::nullopt;
    EXPECT_FALSE(reader.read(&head, 4800, 48000.0, false).present);
    // Nor does one without the beat.
    head.next = hostPlayHeadPosition(true, 120.0, 0, std::nullopt);
    EXPECT_FALSE(reader.read(&head, 4800, 48000.0, false).present);
}
