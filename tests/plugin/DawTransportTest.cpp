// Following a DAW's transport through processBlock: hosts round their musical
// position to a tick grid, ramp their tempo and relocate. The default groove
// must play through rounding and ramps as with an exact play head, without a
// voice ever being reset, and still restart on a real move of the play head.
#include <gtest/gtest.h>

#include "support/DawPlayHead.h"
#include "support/ProcessorRig.h"
#include "support/ProcessorTestAccess.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using kiv::test::DawPlayHead;

// Drum hits and S1 notes per sixteenth of the default groove's bar.
constexpr int kDrumHits[16] = { 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0 };
constexpr bool kSynthNote[16] = { true,  false, false, true,  false, false, false, true,
                                  false, false, true,  false, false, false, false, false };

struct Render
{
    std::vector<std::int64_t> drumOnsets;
    std::vector<std::int64_t> synthOnsets;
    std::vector<std::int64_t> repositions; // first samples of blocks that moved playback
    std::vector<float> left;
};

// Runs blocks through a fresh processor as a DAW does; `beforeBlock` may move
// the play head before the block at the given sample.
Render play(DawPlayHead& head, int block, std::int64_t total,
            const std::function<void(std::int64_t, DawPlayHead&)>& beforeBlock = {})
{
    kiv::test::ProcessorRig rig(head.sampleRate, block);
    rig.processor.setPlayHead(&head);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    Render r;
    r.left.reserve(static_cast<std::size_t>(total + block));
    for (std::int64_t done = 0; done < total; done += block)
    {
        if (beforeBlock)
            beforeBlock(done, head);
        buffer.clear();
        midi.clear();
        rig.processor.processBlock(buffer, midi);
        if (KIVStudioProcessorTestAccess::transportRepositioned(rig.processor))
            r.repositions.push_back(done);
        for (const auto m : midi)
        {
            const auto status = m.data[0];
            if ((status & 0xF0) != 0x90 || m.numBytes < 3 || m.data[2] == 0 || done + m.samplePosition >= total)
                continue;
            if ((status & 0x0F) == 9)
                r.drumOnsets.push_back(done + m.samplePosition);
            else if ((status & 0x0F) == 0)
                r.synthOnsets.push_back(done + m.samplePosition);
        }
        for (int i = 0; i < block; ++i)
            r.left.push_back(buffer.getSample(0, i));
        if (head.playing)
            head.advance(block);
    }
    return r;
}

int countNear(const std::vector<std::int64_t>& onsets, double at, double tolerance)
{
    int n = 0;
    for (const auto o : onsets)
        n += std::abs(static_cast<double>(o) - at) <= tolerance ? 1 : 0;
    return n;
}

// Every step from the first to `steps` sounded exactly once, within 1 ms of
// the moment the host's tempo map puts it at.
void expectGrooveOnsets(const Render& r, const DawPlayHead& head, int steps)
{
    const double ms = head.sampleRate / 1000.0;
    int drums = 0;
    int synths = 0;
    for (int k = 0; k < steps; ++k)
    {
        const double at = head.sampleOfQuarter(0.25 * k);
        EXPECT_EQ(countNear(r.drumOnsets, at, ms), kDrumHits[k % 16]) << "drums of step " << k;
        EXPECT_EQ(countNear(r.synthOnsets, at, ms), kSynthNote[k % 16] ? 1 : 0) << "S1 at step " << k;
        drums += kDrumHits[k % 16];
        synths += kSynthNote[k % 16] ? 1 : 0;
    }
    EXPECT_EQ(static_cast<int>(r.drumOnsets.size()), drums);
    EXPECT_EQ(static_cast<int>(r.synthOnsets.size()), synths);
}

double energy(const std::vector<float>& x, std::int64_t from, std::int64_t to)
{
    double e = 0.0;
    for (auto i = from; i < to && i < static_cast<std::int64_t>(x.size()); ++i)
        e += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return e;
}

// Each step's sound lasts as long as with the exact play head: the energy
// between consecutive steps matches (an onset may move by up to a millisecond).
void expectSameDurations(const Render& r, const Render& exact, const DawPlayHead& head, int steps)
{
    for (int k = 0; k + 1 < steps; ++k)
    {
        // Each window leaves out a millisecond at either end, where onsets may move.
        const double ms = head.sampleRate / 1000.0;
        const auto from = static_cast<std::int64_t>(head.sampleOfQuarter(0.25 * k) + ms);
        const auto to = static_cast<std::int64_t>(head.sampleOfQuarter(0.25 * (k + 1)) - ms);
        const double reference = energy(exact.left, from, to);
        if (reference < 1e-6)
            continue;
        EXPECT_NEAR(energy(r.left, from, to) / reference, 1.0, 0.1) << "step " << k;
    }
}

struct HeadMode
{
    const char* name;
    double ticksPerQuarter;
    bool samplePosition;
};

constexpr HeadMode kModes[] = {
    { "1/1920 with sample position", 1920.0, true },
    { "1/960 with sample position", 960.0, true },
    { "1/1920 without sample position", 1920.0, false },
    { "1/960 without sample position", 960.0, false },
};

DawPlayHead headAt(double bpm, double rate = 48000.0)
{
    DawPlayHead head;
    head.sampleRate = rate;
    head.startBpm = head.endBpm = bpm;
    return head;
}
} // namespace

TEST(DawTransport, RoundedHostPositionsPlayTheGrooveAsAnExactPlayHeadDoes)
{
    // A bar and a quarter: every step once, and the bar line.
    constexpr int kSteps = 20;
    const double tempos[] = { 60.0, 90.0, 120.0, 140.0, 180.0 };
    const int blocks[] = { 64, 256, 512, 1000, 2048 };
    for (int t = 0; t < 5; ++t)
        for (int b = 0; b < 5; ++b)
        {
            // Every pairing of tempo and block size meets one of the head modes.
            const HeadMode& mode = kModes[(t + b) % 4];
            SCOPED_TRACE(testing::Message() << tempos[t] << " bpm, blocks of " << blocks[b] << ", " << mode.name);
            auto exactHead = headAt(tempos[t]);
            const auto total = static_cast<std::int64_t>(exactHead.sampleOfQuarter(0.25 * kSteps) - 96.0);
            const Render exact = play(exactHead, blocks[b], total);

            auto head = headAt(tempos[t]);
            head.ticksPerQuarter = mode.ticksPerQuarter;
            head.reportsSamplePosition = mode.samplePosition;
            const Render rounded = play(head, blocks[b], total);

            EXPECT_EQ(rounded.repositions, std::vector<std::int64_t> { 0 }); // the start only
            expectGrooveOnsets(rounded, exactHead, kSteps);
            expectSameDurations(rounded, exact, exactHead, kSteps);
            // An exact sample clock at an unchanged tempo vouches for playback:
            // the rounding makes no difference at all.
            if (mode.samplePosition)
            {
                EXPECT_EQ(rounded.left, exact.left);
            }
        }
}

TEST(DawTransport, TempoRampPlaysEveryStepOnce)
{
    // 90 to 140 bpm over four bars (sixteen quarters at an average of 115).
    for (const HeadMode& mode : { HeadMode { "exact tempo map", 0.0, false }, kModes[0], kModes[3] })
    {
        SCOPED_TRACE(mode.name);
        DawPlayHead head;
        head.startBpm = 90.0;
        head.endBpm = 140.0;
        head.rampSamples = 16.0 * 60.0 * head.sampleRate / 115.0;
        head.ticksPerQuarter = mode.ticksPerQuarter;
        head.reportsSamplePosition = mode.samplePosition;
        const auto total = static_cast<std::int64_t>(head.sampleOfQuarter(16.0) - 96.0);
        const Render r = play(head, 512, total);
        EXPECT_EQ(r.repositions, std::vector<std::int64_t> { 0 });
        head.sample = 0;
        expectGrooveOnsets(r, head, 64);
    }
}

TEST(DawTransport, RealMovesOfThePlayHeadStillRestart)
{
    constexpr int kBlock = 512;
    const double barSamples = 4.0 * 60.0 * 48000.0 / 120.0;
    const auto blockAfter = [&](double samples)
    { return static_cast<std::int64_t>(std::ceil(samples / kBlock)) * kBlock; };

    for (const bool samplePosition : { true, false })
    {
        SCOPED_TRACE(samplePosition ? "with sample position" : "without sample position");
        const auto jumpAt = blockAfter(barSamples * 0.5);
        const auto loopAt = blockAfter(barSamples * 1.5);
        const auto stopAt = blockAfter(barSamples * 2.2);
        const auto startAt = stopAt + 8 * kBlock;

        auto head = headAt(120.0);
        head.ticksPerQuarter = 960.0;
        head.reportsSamplePosition = samplePosition;
        const Render r = play(head, kBlock, startAt + 16 * kBlock,
                              [&](std::int64_t at, DawPlayHead& h)
                              {
                                  if (at == jumpAt)
                                      h.relocate(h.exactQuarters() + 4.0); // a bar ahead
                                  if (at == loopAt)
                                      h.relocate(h.exactQuarters() - 4.0); // a loop without loop points jumps back
                                  if (at == stopAt)
                                      h.playing = false;
                                  if (at == startAt)
                                      h.playing = true;
                              });
        EXPECT_EQ(r.repositions, (std::vector<std::int64_t> { 0, jumpAt, loopAt, stopAt, startAt }));
    }
}

TEST(DawTransport, HostLoopPlaysEveryStepOncePerPass)
{
    // A one-quarter loop whose end falls inside blocks: steps 1 to 4 of the
    // groove on every pass, at their exact samples.
    auto head = headAt(120.0, 44100.0);
    head.loopEnd = 1.0;
    const double pass = 60.0 * 44100.0 / 120.0;
    const auto total = static_cast<std::int64_t>(8 * pass);
    const Render r = play(head, 441, total);
    std::vector<std::int64_t> expected;
    for (int k = 0; k < 8 * 4; ++k)
        for (int n = 0; n < kDrumHits[k % 4]; ++n)
            expected.push_back(static_cast<std::int64_t>(std::ceil(pass * (k / 4) + pass / 4 * (k % 4) - 1e-6)));
    EXPECT_EQ(r.drumOnsets, expected);
}

TEST(DawTransport, MidiNotesEndWhenTheHostStopsOrRelocates)
{
    // S1 sounds (steps 1 and 4 of the groove, 4500 samples each at 120 bpm)
    // when the host stops, starts again or relocates: right after that block
    // every note-on sent at MIDI out has had its note-off.
    struct Move
    {
        const char* name;
        int at;
        std::function<void(DawPlayHead&)> apply;
    };
    const Move moves[] = {
        { "stop", 3000, [](DawPlayHead& h) { h.playing = false; } },
        { "relocation", 20000, [](DawPlayHead& h) { h.relocate(2.1); } },
        { "jump back", 20000, [](DawPlayHead& h) { h.relocate(0.1); } },
    };
    for (const Move& move : moves)
    {
        SCOPED_TRACE(move.name);
        auto head = headAt(120.0);
        kiv::test::ProcessorRig rig(48000.0, 512);
        rig.processor.setPlayHead(&head);
        int on = 0;
        int off = 0;
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        bool moved = false;
        for (int done = 0; ! moved; done += 512)
        {
            moved = done + 512 > move.at;
            if (moved)
                move.apply(head);
            buffer.clear();
            midi.clear();
            rig.processor.processBlock(buffer, midi);
            for (const auto m : midi)
                if ((m.data[0] & 0x0F) == 0)
                    ((m.data[0] & 0xF0) == 0x90 ? on : off) += (m.data[0] & 0xE0) == 0x80 ? 1 : 0;
            head.advance(512);
        }
        EXPECT_GE(on, 1);
        EXPECT_EQ(on, off);
    }
}

TEST(DawTransport, MidiNotesEndWhenTheHostReleasesResources)
{
    auto head = headAt(120.0);
    kiv::test::ProcessorRig rig(48000.0, 512);
    rig.processor.setPlayHead(&head);
    juce::MidiBuffer midi;
    rig.run(512, midi); // S1's first note starts
    ASSERT_FALSE(midi.isEmpty());
    rig.processor.releaseResources();
    rig.processor.prepareToPlay(48000.0, 512);
    head.playing = false;
    midi.clear();
    rig.run(512, midi);
    bool noteOff = false;
    for (const auto m : midi)
        noteOff |= m.data[0] == 0x80 && m.data[1] == 60 && m.samplePosition == 0;
    EXPECT_TRUE(noteOff);
}

TEST(SynthAccent, LastsForTheWholeNoteWhateverTheBlockSize)
{
    // S1's first note of the groove (gate 75 %: 4500 samples at 120 bpm),
    // heard alone, with and without the synth accent on its step.
    const auto render = [](bool accent, int block)
    {
        kiv::test::ProcessorRig rig(48000.0, block);
        if (accent)
            rig.processor.toggleStep(15, 0);
        rig.processor.setRenderPart(9);
        rig.processor.status.running = true;
        std::vector<float> out;
        for (int done = 0; done < 4800; done += block)
        {
            const auto b = rig.run(block);
            for (int i = 0; i < block; ++i)
                out.push_back(b.getSample(0, i));
        }
        return out;
    };
    const auto rms = [](const std::vector<float>& x, int from, int to)
    {
        double e = 0.0;
        for (int i = from; i < to; ++i)
            e += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
        return std::sqrt(e / (to - from));
    };
    for (const int block : { 32, 441, 2048 })
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        const auto plain = render(false, block);
        const auto accented = render(true, block);
        const double first = rms(accented, 64, 1000) / rms(plain, 64, 1000);
        EXPECT_GT(first, 1.1);
        for (const int from : { 1000, 2000, 3000, 4000 })
            EXPECT_NEAR(rms(accented, from, from + 400) / rms(plain, from, from + 400), first, 0.02 * first)
                << "from sample " << from;
    }
}
