/*
 * Pushes the sixteen effect types to extremes and checks that output and stored state stay finite.
 * A parameterised test runs a loud signal through combinations of edits and sample rates, and the
 * other tests plant broken filter state, feed absurd input or set cutoffs above half the rate. One
 * unit is reused across many settings, so it has to be reset before each run, or trouble from one
 * setting would be blamed on the next.
 */
#include "EffectTestSignals.h"

#include "dsp/EffectProcessor.h"
#include "support/HostileInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::EffectSettings;

// Two seconds of loud noise with full-scale impulses, a DC step and then silence,
// the inputs that drive feedback loops and resonant filters hardest.
std::vector<kiv::dsp::Stereo> stressSignal(double rate)
{
    const auto frames = static_cast<std::size_t>(2.0 * rate);
    // Starts as zeros, so the last quarter is silent without being written, apart from the
    // impulses.
    std::vector<kiv::dsp::Stereo> s(frames);
    std::minstd_rand random(11);
    std::uniform_real_distribution<float> noise(-0.7f, 0.7f);
    const std::size_t impulseEvery = static_cast<std::size_t>(rate / 4.0);
    for (std::size_t i = 0; i < frames; ++i)
    {
        if (i < frames / 2)
            s[i] = { noise(random), noise(random) };
        else if (i < frames * 3 / 4)
            s[i] = { 1.0f, -1.0f };
        // Impulses replace the sample instead of adding to it, so the input never exceeds full
        // scale. They also fall into the silent part: at 44.1 kHz that part starts at frame 66150,
        // and impulses come at 66150 and 77175.
        if (i % impulseEvery == 0)
            s[i] = { 1.0f, 1.0f };
    }
    return s;
}

class EffectStability : public ::testing::TestWithParam<int>
{
};

TEST_P(EffectStability, OutputStaysFiniteAndBoundedForEveryEditAndRate)
{
    const int type = GetParam();
    const int edits[] = { 0, 32, 64, 96, 127 };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto input = stressSignal(rate);
        EffectProcessor unit = kiv::dsp::test::preparedUnit(rate);
        for (int e1 : edits)
        {
            for (int e2 : edits)
            {
                unit.reset();
                const EffectSettings fx { std::uint8_t(type), std::uint8_t(e1), std::uint8_t(e2) };
                float peak = 0.0f;
                bool finite = true;
                for (const auto& x : input)
                {
                    const auto y = unit.process(x, fx, 120.0);
                    // Finiteness is tracked apart from the peak because comparisons with NaN are
                    // false, so std::max would pass over a NaN output and keep the old peak.
                    finite = finite && std::isfinite(y.left) && std::isfinite(y.right);
                    peak = std::max({ peak, std::fabs(y.left), std::fabs(y.right) });
                }
                // Checked once per run, so a failure names the settings and not a sample.
                ASSERT_TRUE(finite) << "type " << type << " edits " << e1 << "/" << e2 << " at " << rate;
                ASSERT_LT(peak, 40.0f) << "type " << type << " edits " << e1 << "/" << e2 << " at " << rate;
            }
        }
    }
}

// The end of Range is exclusive, so the types are 0 to 15; 16 and above pass input through.
INSTANTIATE_TEST_SUITE_P(AllTypes, EffectStability, ::testing::Range(0, 16));

TEST(EffectStability, ResonantFilterRecoversFromAStateThatOverflowed)
{
    for (std::uint8_t type : { 14, 15 })
    {
        EffectProcessor unit = kiv::dsp::test::preparedUnit(44100.0);
        // Makes the first frame an ordinary one for this type, not a change of type.
        unit.lastType = type;
        // One channel gets an infinity and the other a NaN, and the very next output must already
        // be finite.
        unit.filterBand = { INFINITY, NAN };
        for (int i = 0; i < 4; ++i)
        {
            const auto y = unit.process({ 0.25f, 0.25f }, { type, 64, 64 }, 120.0);
            EXPECT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << int(type) << " sample " << i;
        }
        EXPECT_TRUE(std::isfinite(unit.filterLow.left) && std::isfinite(unit.filterBand.right)) << int(type);
    }
}

// Absurd input (up to the largest float, NaN, infinities) used to leave delay
// lines, filter, phaser and decimator states at NaN or Inf for good.
TEST(EffectStability, HostileInputNeverGivesOrLeavesNaNOrInf)
{
    EffectProcessor unit = kiv::dsp::test::preparedUnit(44100.0);
    for (int type = 0; type < 16; ++type)
    {
        for (const auto& input : kiv::test::kHostileInputs)
        {
            // Gives the edit pairs 0/127 and 127/0, the opposite corners of the range.
            for (const std::uint8_t edit : { 0, 127 })
            {
                unit.reset();
                const EffectSettings fx { std::uint8_t(type), edit, std::uint8_t(127 - edit) };
                for (std::uint32_t i = 0; i < 6000; ++i)
                {
                    // The hostile part on the left, then silence on both sides.
                    const float x = i < 3000 ? input.sample(i) : 0.0f;
                    const auto y = unit.process({ x, i < 3000 ? 0.5f : 0.0f }, fx, 120.0);
                    ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right))
                        << "type " << type << " " << input.name << " edit " << int(edit) << " sample " << i;
                }
                // The line holds over 176000 frames but the run lasts 6000, so a bad value could
                // sit there unheard and come out later; the stored frames are therefore checked
                // directly.
                for (const auto& frame : unit.delayLine)
                    ASSERT_TRUE(std::isfinite(frame.left) && std::isfinite(frame.right))
                        << "type " << type << " " << input.name;
            }
        }
    }
}

TEST(EffectStability, ResonantLowPassAboveHalfTheSampleRateStaysOpen)
{
    // At 8 kHz the top cutoffs (up to 17.5 kHz) lie above half the rate; the
    // low-pass must stay open and stable there rather than fold back or turn over.
    constexpr double rate = 8000.0;
    const auto input = kiv::dsp::test::sine(1000.0, rate, 16000);
    // Measured on the input with the same arguments as on the output, so the ratio below is the
    // filter's gain at 1 kHz.
    const double reference = kiv::dsp::test::magnitudeAt(input, 4000, 1000.0, rate);
    EffectProcessor unit = kiv::dsp::test::preparedUnit(rate);
    for (std::uint8_t e1 : { 100, 110, 120, 127 })
    {
        unit.reset();
        const auto out = kiv::dsp::test::runMono(unit, input, { 14, e1, 127 });
        for (float y : out)
            ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 40.0f) << int(e1);
        // 1 kHz lies far below the cutoffs asked for, so an open filter passes it almost whole. A
        // cutoff folded back to a low frequency would cut it.
        EXPECT_GT(kiv::dsp::test::magnitudeAt(out, 4000, 1000.0, rate) / reference, 0.8) << int(e1);
    }
}

} // namespace
