// The instrument's audio path on its own, without JUCE: a block context, MIDI
// in and out, and channels in place, as every driver (plug-in, export) uses it.
#include <gtest/gtest.h>

#include "CoreRig.h"
#include "support/InstrumentTestAccess.h"

#include <algorithm>
#include <cmath>

namespace
{
using kiv::test::CoreRig;

constexpr std::int64_t kStepSamples = 6000; // a sixteenth at 120 bpm and 48 kHz

std::vector<std::int64_t> onsetsOf(const CoreRig& rig, std::uint8_t status)
{
    std::vector<std::int64_t> at;
    for (const auto& n : rig.notes)
        if (n.status == status)
            at.push_back(n.sample);
    return at;
}

TEST(Instrument, PlaysItsPatternOnItsOwnClockAtTheExactSamples)
{
    // Odd block sizes, so steps fall anywhere inside a block.
    for (const int blockSize : { 1, 37, 512, 4096 })
    {
        CoreRig rig;
        rig.stepsOn(0, { 0, 4, 8, 12 });
        rig.stepsOn(9, { 2, 10 });
        rig.instrument.settings.bpm = 120;
        rig.instrument.status.running = true;
        while (rig.position < 16 * kStepSamples + 100)
            rig.block(blockSize);

        EXPECT_EQ(onsetsOf(rig, 0x99), (std::vector<std::int64_t> { 0, 4 * kStepSamples, 8 * kStepSamples,
                                                                    12 * kStepSamples, 16 * kStepSamples }))
            << "blocks of " << blockSize;
        EXPECT_EQ(onsetsOf(rig, 0x90), (std::vector<std::int64_t> { 2 * kStepSamples, 10 * kStepSamples }))
            << "blocks of " << blockSize;
        // The stand-in tone of the kick sounds from its step on.
        EXPECT_EQ(rig.left[0], 0.0f);
        EXPECT_GT(*std::max_element(rig.left.begin(), rig.left.begin() + 2000), 0.01f);
    }
}

TEST(Instrument, FollowsAHostTransportGivenAsPlainValues)
{
    CoreRig rig;
    rig.stepsOn(0, { 0, 4, 8, 12 });
    rig.host.present = true;
    rig.host.playing = true;
    rig.host.bpm = 120.0;
    rig.host.ppq = 1.0; // the host starts on the second beat
    rig.host.hasSamplePosition = true;
    while (rig.position <= 3 * 24000)
    {
        rig.host.samplePosition = rig.position;
        rig.block(441);
    }
    // Beats two, three and four of the bar and the next downbeat, a beat apart.
    EXPECT_EQ(onsetsOf(rig, 0x99), (std::vector<std::int64_t> { 0, 24000, 48000, 72000 }));
    EXPECT_TRUE(rig.instrument.status.hostSynced.load());

    // A stopped host: nothing new plays and the panel shows no playing step.
    rig.host.playing = false;
    const auto before = rig.notes.size();
    for (int b = 0; b < 100; ++b)
        rig.block(512);
    EXPECT_EQ(rig.notes.size(), before);
    EXPECT_EQ(rig.instrument.status.playingStep.load(), -1);
}

TEST(Instrument, IncomingMidiPlaysAtItsSampleAndMidiOutCarriesIt)
{
    CoreRig rig;
    // S1 listens on channel 1; the note arrives 300 samples into the block.
    const std::uint8_t noteOn[3] = { 0x90, 64, 100 };
    const auto start = rig.block(512, { { noteOn, 3, 300 } });
    const auto first = std::find_if(rig.left.begin(), rig.left.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, rig.left.end());
    const auto at = first - rig.left.begin();
    EXPECT_GE(at, start + 300);
    EXPECT_LT(at, start + 310);

    // A message stamped past the block's end is handled at its last sample,
    // not lost: the note-off still reaches the voice.
    const std::uint8_t noteOff[3] = { 0x80, 64, 0 };
    rig.block(256, { { noteOff, 3, 9999 } });
    for (int b = 0; b < 200; ++b)
        rig.block(512);
    EXPECT_TRUE(rig.instrument.lastBlockWasQuiet());
}

TEST(Instrument, AStoppedSilentBlockIsWrittenAsSilenceInOneGo)
{
    CoreRig rig;
    rig.block(512);
    EXPECT_TRUE(rig.instrument.lastBlockWasQuiet());
    EXPECT_TRUE(std::all_of(rig.buffers[0].begin(), rig.buffers[0].end(), [](float v) { return v == 0.0f; }));

    // Anything to play takes the sample-by-sample path.
    rig.instrument.panelRequests.push({ kiv::core::PanelRequest::Trigger, 0, 36 });
    rig.block(512);
    EXPECT_FALSE(rig.instrument.lastBlockWasQuiet());
    EXPECT_GT(*std::max_element(rig.buffers[0].begin(), rig.buffers[0].end()), 0.0f);
}

TEST(Instrument, BlocksWithoutSamplesOrChannelsKeepTime)
{
    CoreRig rig;
    rig.instrument.settings.bpm = 120;
    rig.instrument.status.running = true;
    rig.stepsOn(0, { 0, 1 });
    rig.block(0);
    kiv::core::BlockContext context;
    context.samples = 64;
    context.store = rig.store.get();
    kiv::core::MidiInputSpan none;
    rig.instrument.process(context, {}, none);
    EXPECT_EQ(rig.instrument.samplesProcessed(), 64u);
    // The second step still comes on time, counted from the first sample.
    rig.position = 64;
    while (rig.position < 7000)
        rig.block(512);
    EXPECT_EQ(onsetsOf(rig, 0x99), (std::vector<std::int64_t> { kStepSamples }));
}

TEST(MidiOut, TheOutputBufferRefusesWhatExceedsItsBudgetWithoutGrowing)
{
    kiv::core::MidiOutput out;
    out.prepare(900);
    const std::uint8_t note[3] = { 0x90, 60, 100 };
    int accepted = 0;
    while (out.add(note, 3, 0))
        ++accepted;
    // Each event costs its bytes plus its position and size fields.
    EXPECT_EQ(accepted, 100);
    EXPECT_LE(out.usedBytes(), 900u);
    EXPECT_FALSE(out.add(note, 3, 0));
    out.clear();
    EXPECT_TRUE(out.add(note, 3, 0));
}

TEST(MidiOut, MessagesComeBackInOrderWithTheirOffsets)
{
    kiv::core::MidiOutput out;
    out.prepare();
    const std::uint8_t a[3] = { 0x90, 60, 100 };
    const std::uint8_t clock[1] = { 0xf8 };
    ASSERT_TRUE(out.add(a, 3, 5));
    ASSERT_TRUE(out.add(clock, 1, 7));
    EXPECT_FALSE(out.add(a, 0, 8));
    std::vector<std::pair<int, int>> seen;
    out.forEach(
        [&](const std::uint8_t* data, int size, int offset) {
            seen.push_back({ data[0] + size * 1000, offset });
        });
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>> { { 0x90 + 3000, 5 }, { 0xf8 + 1000, 7 } }));
}
} // namespace

namespace
{
// Most samples of a playing groove lie between events and are rendered in
// runs; a step that keeps every sample on the full path (as the metronome's
// arming once did) would only show as lost speed, so its share is checked.
TEST(InstrumentRuns, MostSamplesOfAPlayingGrooveAreRenderedInRuns)
{
    struct Case
    {
        const char* name;
        bool host;
        int metronome;
        bool recording;
    };
    for (const auto& c : { Case { "own clock", false, 0, false }, Case { "own clock, metronome on", false, 1, false },
                           Case { "recording", false, 2, true }, Case { "host transport", true, 0, false } })
    {
        CoreRig rig;
        rig.stepsOn(0, { 0, 4, 8, 12 });
        rig.stepsOn(2, { 0, 2, 4, 6, 8, 10, 12, 14 });
        rig.stepsOn(9, { 0, 3, 7, 10 });
        rig.instrument.settings.metronomeMode = c.metronome;
        rig.instrument.status.recording = c.recording;
        if (c.host)
        {
            rig.host = { .present = true, .playing = true, .bpm = 120.0 };
        }
        else
        {
            rig.instrument.status.running = true;
        }
        while (rig.position < 96000)
            rig.block(512);
        const auto inRuns = InstrumentTestAccess::samplesInRuns(rig.instrument);
        EXPECT_GT(static_cast<double>(inRuns) / static_cast<double>(rig.position), 0.9) << c.name;
    }
}
} // namespace
