// An effect unit that hears only silence with a silent line skips its
// computation; these tests pin that the skip is invisible.
#include "EffectTestSignals.h"

#include "dsp/EffectProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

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

// The audio block flushes denormals to zero, and only so does a feedback
// tail ever end in exact silence (a smallest denormal times a gain above one
// half rounds back to itself).
struct FlushDenormals
{
#if defined(__SSE__) || defined(_M_X64)
    FlushDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr(saved); }
    unsigned int saved;
#endif
};

// The room and both ping-pong delays, the types that skip.
class IdleEffect : public ::testing::TestWithParam<int>
{
};

// Those three, and types that never skip.
class IdleEffectReport : public ::testing::TestWithParam<int>
{
};

TEST_P(IdleEffect, SkippedSilenceSoundsLikeComputedSilence)
{
    const EffectSettings fx { static_cast<std::uint8_t>(GetParam()), 90, 100 };
    EffectProcessor fresh = preparedUnit(8000.0);
    const auto reference = burstResponse(fresh, fx, 3000);

    // A unit that idled (through both the frame-by-frame and the whole-block
    // skip) across more than a line's length answers a burst exactly as a
    // fresh unit does.
    EffectProcessor idled = preparedUnit(8000.0);
    for (int i = 0; i < 5000; ++i)
        idled.process({}, fx, 133.0);
    if (idled.idleWithoutInput(fx.type))
        idled.passSilence(fx.type, 2 * idled.delayFrames() + 17);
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
    EXPECT_EQ(unit.idleWithoutInput(fx.type), GetParam() <= 2);
    burstResponse(unit, fx, 100);
    EXPECT_FALSE(unit.idleWithoutInput(fx.type));

    // Feedback keeps the tail going until it flushes to zero; whenever the
    // unit claims to idle, the line really is silent.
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
    EXPECT_EQ(seen, GetParam() <= 2);
}

INSTANTIATE_TEST_SUITE_P(Types, IdleEffect, ::testing::Values(0, 1, 2));
INSTANTIATE_TEST_SUITE_P(Types, IdleEffectReport, ::testing::Values(0, 1, 2, 3, 5, 14));

TEST(IdleEffect, SkippingFramesAtOnceEqualsSkippingThemOneByOne)
{
    EffectProcessor skipped = preparedUnit(8000.0);
    EffectProcessor computed = preparedUnit(8000.0);
    skipped.counter = computed.counter = 9;
    const auto frames = skipped.delayFrames() + 40;
    skipped.passSilence(2, frames);
    for (std::uint64_t i = 0; i < frames; ++i)
        computed.process({}, { 2, 10, 10 }, 120.0);
    EXPECT_EQ(skipped.lastType, computed.lastType);
    EXPECT_EQ(skipped.counter, computed.counter);
    EXPECT_EQ(skipped.writeIndex, computed.writeIndex);
    EXPECT_EQ(skipped.quietFrames, computed.quietFrames);
}

} // namespace
