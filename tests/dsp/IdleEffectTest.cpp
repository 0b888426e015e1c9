// An effect unit that hears only silence with a silent line skips its
// computation; these tests pin that the skip is invisible.
#include "EffectTestSignals.h"

#include "dsp/NoDenormals.h"
#include "dsp/EffectProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::EffectSettings;
using kiv::dsp::Stereo;
using kiv::dsp::test::preparedUnit;

bool lineIsSilent(const EffectProcessor& unit)
{
    return std::all_of(unit.delayLine.begin(), unit.delayLine.end(),
                       [](Stereo s) { return s.left == 0.0f && s.right == 0.0f; });
}

std::vector<Stereo> burstResponse(EffectProcessor& unit, const EffectSettings& fx, std::size_t frames)
{
    std::vector<Stereo> out;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float x = i < 64 ? 0.5f * static_cast<float>(i % 7) - 1.0f : 0.0f;
        out.push_back(unit.process({ x, -0.5f * x }, fx, 133.0));
    }
    return out;
}

// The audio block runs with denormals flushed, and so does this.
using FlushDenormals = kiv::dsp::ScopedNoDenormals;

// The types that skip: all but slice repeat and the pass-through types.
constexpr int kSkippingTypes[] = { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };

bool skips(int type)
{
    return std::find(std::begin(kSkippingTypes), std::end(kSkippingTypes), type) != std::end(kSkippingTypes);
}

// The types that skip.
class IdleEffect : public ::testing::TestWithParam<int>
{
};

// Those, and types that never skip.
class IdleEffectReport : public ::testing::TestWithParam<int>
{
};

TEST_P(IdleEffect, SkippedSilenceSoundsLikeComputedSilence)
{
    const EffectSettings fx { static_cast<std::uint8_t>(GetParam()), 90, 100 };
    // A unit that idled (through both the frame-by-frame and the whole-block
    // skip) across more than a line's length answers a burst exactly as one
    // that computed every silent frame does (for most types that is a fresh
    // unit; the modulated delay's sweep has moved on).
    EffectProcessor idled = preparedUnit(8000.0);
    EffectProcessor computed = preparedUnit(8000.0);
    std::uint64_t frames = 5000;
    for (std::uint64_t i = 0; i < frames; ++i)
        idled.process({}, fx, 133.0);
    if (idled.idleWithoutInput(fx.type))
    {
        idled.passSilence(fx, 2 * idled.delayFrames() + 17);
        frames += 2 * idled.delayFrames() + 17;
    }
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        computed.quietFrames = 0;
        computed.process({}, fx, 133.0);
    }
    const auto reference = burstResponse(computed, fx, 3000);
    const auto after = burstResponse(idled, fx, 3000);
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        ASSERT_EQ(after[i].left, reference[i].left) << i;
        ASSERT_EQ(after[i].right, reference[i].right) << i;
    }
}

TEST_P(IdleEffectReport, ReportsIdleOnlyOnceTheWholeLineIsSilent)
{
    const FlushDenormals flush;
    const EffectSettings fx { static_cast<std::uint8_t>(GetParam()), 40, 20 };
    EffectProcessor unit = preparedUnit(8000.0);
    EXPECT_EQ(unit.idleWithoutInput(fx.type), skips(GetParam()));
    burstResponse(unit, fx, 100);
    // Only the types that keep nothing, and the phaser, whose state has
    // faded and been let go, are settled again this soon (the decimator holds
    // the -0 of the burst's right channel).
    EXPECT_EQ(unit.idleWithoutInput(fx.type), GetParam() == 6 || GetParam() == 7 || GetParam() == 11);

    // Feedback keeps the tail going until it fades and is let go; whenever
    // the unit claims to idle, the line really is silent.
    bool seen = false;
    for (std::size_t i = 0; i < 12 * unit.delayFrames() && ! seen; ++i)
    {
        unit.process({}, fx, 133.0);
        seen = unit.idleWithoutInput(fx.type);
        if (seen)
        {
            EXPECT_TRUE(lineIsSilent(unit)) << i;
        }
    }
    EXPECT_EQ(seen, skips(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Types, IdleEffect, ::testing::ValuesIn(kSkippingTypes));
INSTANTIATE_TEST_SUITE_P(Types, IdleEffectReport,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool sameBits(Stereo a, Stereo b) { return sameBits(a.left, b.left) && sameBits(a.right, b.right); }

bool stateIsSilent(const EffectProcessor& unit)
{
    const auto zero = [](Stereo s) { return sameBits(s, Stereo {}); };
    return lineIsSilent(unit) && zero(unit.filterLow) && zero(unit.filterBand) && zero(unit.filterHigh)
           && zero(unit.phaserState) && zero(unit.crushHeld) && sameBits(unit.envelope, 0.0f);
}

// Silence, a burst, silence long enough for the tail to end, a burst again: a
// unit that skips where it can sounds, bit for bit, like one kept on the full
// per-frame path (a short quiet count never lets it skip), and it starts to
// idle only when everything it keeps really is zero.
TEST_P(IdleEffect, SkipsOnlySettledStateAndSoundsLikeTheFullPath)
{
    const FlushDenormals flush;
    const EffectSettings fx { static_cast<std::uint8_t>(GetParam()), 70, 40 };
    EffectProcessor skipping = preparedUnit(8000.0);
    EffectProcessor computed = preparedUnit(8000.0);
    const auto line = skipping.delayFrames();

    std::size_t idleFrames = 0;
    const auto run = [&](std::size_t frames, bool burst)
    {
        bool wasIdle = false;
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float x = burst ? 0.3f * static_cast<float>(i % 11) - 1.4f : 0.0f;
            const Stereo in { x, 0.25f * x };
            const bool idle = skipping.idleWithoutInput(fx.type) && ! burst;
            if (idle)
            {
                ++idleFrames;
                if (! wasIdle)
                {
                    ASSERT_TRUE(stateIsSilent(computed)) << i;
                }
            }
            wasIdle = idle;
            computed.quietFrames = 0;
            const Stereo expected = computed.process(in, fx, 133.0);
            const Stereo got = skipping.process(in, fx, 133.0);
            ASSERT_TRUE(sameBits(got, expected)) << i << ": " << got.left << " vs " << expected.left;
        }
    };
    run(100, false);
    EXPECT_EQ(idleFrames, 100u);
    run(200, true);
    idleFrames = 0;
    run(12 * line, false);
    EXPECT_GT(idleFrames, 0u);
    // Whole blocks skipped at once, then the full path over the same frames.
    if (skipping.idleWithoutInput(fx.type))
    {
        skipping.passSilence(fx, line + 333);
        for (std::uint64_t i = 0; i < line + 333; ++i)
        {
            computed.quietFrames = 0;
            computed.process({}, fx, 133.0);
        }
    }
    run(3000, true);
    EXPECT_EQ(skipping.writeIndex, computed.writeIndex);
    EXPECT_TRUE(sameBits(skipping.filterLow, computed.filterLow));
    EXPECT_TRUE(sameBits(skipping.filterBand, computed.filterBand));
    EXPECT_TRUE(sameBits(skipping.filterHigh, computed.filterHigh));
    EXPECT_TRUE(sameBits(skipping.envelope, computed.envelope));
    EXPECT_TRUE(sameBits(skipping.phaserState, computed.phaserState));
    EXPECT_TRUE(sameBits(skipping.crushHeld, computed.crushHeld));
    EXPECT_EQ(skipping.crushCounter, computed.crushCounter);
    // The ping-pong delays move a phase nobody hears; the others keep theirs exact.
    if (fx.type != 1 && fx.type != 2)
    {
        EXPECT_TRUE(sameBits(skipping.lfoPhase, computed.lfoPhase));
    }
    EXPECT_TRUE(std::equal(skipping.delayLine.begin(), skipping.delayLine.end(), computed.delayLine.begin(),
                           [](Stereo a, Stereo b) { return sameBits(a, b); }));
}

TEST(IdleEffect, NegativeZeroInputTakesTheFullPath)
{
    // Distortion passes the sign of a zero on, so only +0 may skip.
    EffectProcessor unit = preparedUnit(8000.0);
    const Stereo out = unit.process({ -0.0f, -0.0f }, { 11, 40, 90 }, 120.0);
    EXPECT_TRUE(std::signbit(out.left));
    EXPECT_FALSE(std::signbit(unit.process({}, { 11, 40, 90 }, 120.0).left));
}

// The bookkeeping of a whole skipped block against the frames computed one
// by one: the types whose sweep or count runs on in silence, with edits that
// move it fast or hold it still, from a phase or count left mid-way.
TEST(IdleEffect, SkippingFramesAtOnceEqualsComputingThem)
{
    const EffectSettings cases[] = { { 2, 10, 10 },  { 3, 40, 90 },  { 5, 0, 60 },  { 5, 127, 60 }, { 6, 0, 30 },
                                     { 6, 100, 30 }, { 7, 127, 64 }, { 7, 1, 64 },  { 9, 0, 90 },   { 9, 127, 90 },
                                     { 9, 64, 90 },  { 12, 0, 50 },  { 12, 90, 50 } };
    for (const EffectSettings& fx : cases)
    {
        for (const int startCount : { 0, 70 })
        {
            EffectProcessor skipped = preparedUnit(8000.0);
            EffectProcessor computed = preparedUnit(8000.0);
            skipped.process({}, fx, 120.0);
            computed.process({}, fx, 120.0);
            skipped.counter = computed.counter = 9;
            skipped.crushCounter = computed.crushCounter = startCount;
            skipped.lfoPhase = computed.lfoPhase = fx.type == 9 ? 0.7f : 6.2f;
            ASSERT_TRUE(skipped.idleWithoutInput(fx.type)) << int(fx.type);
            const auto frames = skipped.delayFrames() + 40;
            skipped.passSilence(fx, frames);
            for (std::uint64_t i = 0; i < frames; ++i)
            {
                computed.quietFrames = 0;
                computed.process({}, fx, 120.0);
            }
            SCOPED_TRACE(testing::Message()
                         << "type " << int(fx.type) << " edit " << int(fx.edit1) << " count " << startCount);
            EXPECT_EQ(skipped.lastType, computed.lastType);
            EXPECT_EQ(skipped.counter, computed.counter);
            EXPECT_EQ(skipped.crushCounter, computed.crushCounter);
            EXPECT_EQ(skipped.writeIndex, computed.writeIndex);
            EXPECT_EQ(skipped.faintFrames, computed.faintFrames);
            if (fx.type != 2)
            {
                EXPECT_TRUE(sameBits(skipped.lfoPhase, computed.lfoPhase))
                    << skipped.lfoPhase << " vs " << computed.lfoPhase;
            }
        }
    }
}

} // namespace
