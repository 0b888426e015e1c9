/*
 * Runs known signals through the compressor (type 10), distortion (type 11) and decimator (type
 * 12) and compares the output with values worked out from the edit settings. Steady levels and
 * ramps are used because gain, hold length and rounding can be read straight from them. Units are
 * prepared anew where the starting state matters, as with the first hold of the decimator.
 */
#include "EffectTestSignals.h"

#include "dsp/EffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::test::preparedUnit;
using kiv::dsp::test::runMono;

TEST(Compressor, QuietInputGetsOnlyTheMakeUpGain)
{
    EffectProcessor unit = preparedUnit(44100.0);
    // Edit 1 127: threshold 0.05, make-up 2.5; a 0.04 sine never reaches it.
    const auto input = kiv::dsp::test::sine(200.0, 44100.0, 20000, 0.04f);
    const auto out = runMono(unit, input, { 10, 127, 30 });
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], input[i] * 2.5f) << i;
}

TEST(Compressor, LoudInputIsPulledTowardsTheThreshold)
{
    EffectProcessor unit = preparedUnit(44100.0);
    const std::vector<float> input(44100, 0.9f);
    // Only the last sample is judged, so the gain has had a full second to settle.
    const auto out = runMono(unit, input, { 10, 64, 0 });
    // Threshold 0.372, make-up 1.756: uncompressed would be 1.58.
    EXPECT_LT(out.back(), 1.2f);
    EXPECT_GT(out.back(), 0.372f);
}

TEST(Decimator, EditOneSetsTheHoldLength)
{
    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.001f * static_cast<float>(i);

    EffectProcessor every = preparedUnit(44100.0);
    const auto fresh = runMono(every, ramp, { 12, 0, 0 });
    // With a hold of one frame the output follows the ramp, apart from amplitude rounding within
    // 1/65536.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ASSERT_NEAR(fresh[i], ramp[i], 1.0f / 65536.0f) << i;

    EffectProcessor held = preparedUnit(44100.0);
    const auto out = runMono(held, ramp, { 12, 127, 0 });
    // The first capture comes at frame 64; from there each value lasts 65 frames.
    EXPECT_EQ(out[63], 0.0f);
    // The ramp climbs by 0.065 over one hold, so the value must change at start + 65; that rules
    // out a longer hold as well as a shorter one.
    for (std::size_t start = 64; start + 65 < out.size(); start += 65)
    {
        EXPECT_NEAR(out[start], ramp[start], 1.0f / 65536.0f);
        for (std::size_t i = start; i < start + 65; ++i)
            ASSERT_EQ(out[i], out[start]) << i;
        ASSERT_NE(out[start + 65], out[start]);
    }
}

TEST(Decimator, FourBitsRoundHalfAwayFromZero)
{
    EffectProcessor unit = preparedUnit(44100.0);
    // 16 levels per unit: 0.53125 = 8.5 / 16 rounds up, -0.53125 rounds down, 0.52 to 8 / 16.
    const float cases[][2] = { { 0.53125f, 0.5625f }, { -0.53125f, -0.5625f }, { 0.52f, 0.5f }, { 0.0f, 0.0f } };
    // Edit 1 is 0, so a new value is captured on each frame and the cases can share one unit.
    // Rounding half to even would give 8 / 16 = 0.5 for the first case, not 9 / 16.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(unit.process({ c[0], c[0] }, { 12, 0, 127 }, 120.0).left, c[1]) << c[0];
}

TEST(Distortion, OutputLevelAndDriveShapeTheClip)
{
    EffectProcessor unit = preparedUnit(44100.0);
    EXPECT_EQ(unit.process({ 0.8f, 0.8f }, { 11, 127, 0 }, 120.0).left, 0.0f);
    const float loud = unit.process({ 0.8f, 0.8f }, { 11, 127, 127 }, 120.0).left;
    // Full drive multiplies by 33, and tanh(26.4) is 1 in float precision, so the output sits at
    // the top level of 1.5.
    EXPECT_NEAR(loud, 1.5f * std::tanh(0.8f * 33.0f), 1e-6f);
}

} // namespace
