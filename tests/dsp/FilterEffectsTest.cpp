/*
 * Measures the frequency behaviour of the equaliser, the low-pass and high-pass effects and the
 * vowel formant curve. The tone tests run a sine through a fresh or reset unit, skip the first
 * tenth of a second while the filter settles, and compare the level of that one frequency before
 * and after. The vowel test calls the formant function directly, without audio.
 */
#include "EffectTestSignals.h"

#include "dsp/EffectProcessor.h"
#include "dsp/VowelFormant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::test::magnitudeAt;
using kiv::dsp::test::preparedUnit;
using kiv::dsp::test::runMono;
using kiv::dsp::test::sine;

TEST(Equaliser, FlatAtCentreEditsGivesTheInputBack)
{
    EffectProcessor unit = preparedUnit(48000.0);
    // The fixed seed repeats the same noise on each run. Noise holds low and high frequencies at
    // once, so both bands have to add back to the input.
    std::minstd_rand random(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int i = 0; i < 5000; ++i)
    {
        const kiv::dsp::Stereo in { noise(random), noise(random) };
        const auto out = unit.process(in, { 13, 64, 64 }, 120.0);
        ASSERT_NEAR(out.left, in.left, 1e-5f);
        ASSERT_NEAR(out.right, in.right, 1e-5f);
    }
}

TEST(Equaliser, BandGainsReachTwelveDecibels)
{
    constexpr double rate = 48000.0;
    const auto low = sine(40.0, rate, 48000);
    const auto high = sine(15000.0, rate, 48000);
    EffectProcessor unit = preparedUnit(rate);
    // The first edit drives the low band, the second the high band. The 43200 frames after the
    // skip hold exactly 36 cycles of 40 Hz, so no partial cycle distorts the measurement.
    const double boostedLow = magnitudeAt(runMono(unit, low, { 13, 127, 64 }), 4800, 40.0, rate);
    unit.reset();
    const double cutHigh = magnitudeAt(runMono(unit, high, { 13, 64, 0 }), 4800, 15000.0, rate);
    const double reference = magnitudeAt(low, 4800, 40.0, rate);
    EXPECT_NEAR(20.0 * std::log10(boostedLow / reference), 12.0, 1.0);
    // The high band's one-pole split is gentle, so a 15 kHz tone loses only part of the cut.
    const double cutDb = 20.0 * std::log10(cutHigh / magnitudeAt(high, 4800, 15000.0, rate));
    EXPECT_LT(cutDb, -6.0);
    EXPECT_GT(cutDb, -12.5);
}

TEST(ResonantFilters, LowPassKeepsLowsAndHighPassKeepsHighs)
{
    constexpr double rate = 44100.0;
    const auto low = sine(100.0, rate, 22050);
    const auto high = sine(8000.0, rate, 22050);
    // Cutoff at edit 64: 35 x 500^0.504, about 800 Hz.
    auto gainOf = [&](std::uint8_t type, const std::vector<float>& s, double hz)
    {
        EffectProcessor unit = preparedUnit(rate);
        return magnitudeAt(runMono(unit, s, { type, 64, 0 }), 4410, hz, rate) / magnitudeAt(s, 4410, hz, rate);
    };
    EXPECT_GT(gainOf(14, low, 100.0), 0.9);
    EXPECT_LT(gainOf(14, high, 8000.0), 0.05);
    EXPECT_GT(gainOf(15, high, 8000.0), 0.9);
    EXPECT_LT(gainOf(15, low, 100.0), 0.05);
}

TEST(VowelFilter, FormantsGlideWithoutJumpingBackAtTheTop)
{
    for (int formant : { 0, 1 })
    {
        // Position 1 is the last vowel of the table (350 / 600 Hz unshifted).
        EXPECT_FLOAT_EQ(kiv::dsp::vowelFormantHz(1.0f, 63, formant), formant == 0 ? 350.0f : 600.0f);
        float previous = kiv::dsp::vowelFormantHz(0.0f, 63, formant);
        for (int edit = 1; edit <= 127; ++edit)
        {
            const float hz = kiv::dsp::vowelFormantHz(edit / 127.0f, 63, formant);
            // Wrapping to the first vowel at the top would move the first formant from 350 to 800
            // Hz, ten times the step allowed here.
            ASSERT_LT(std::fabs(hz - previous), 45.0f) << "formant " << formant << " edit " << edit;
            previous = hz;
        }
    }
    // Edit 2 shifts both formants by up to half an octave either way.
    EXPECT_NEAR(kiv::dsp::vowelFormantHz(0.0f, 0, 0), 800.0f / std::sqrt(2.0f), 0.5f);
    // 0 and 126 lie equally far from the unshifted 63: 800 Hz falls to about 566, 1150 Hz rises to
    // about 1626.
    EXPECT_NEAR(kiv::dsp::vowelFormantHz(0.0f, 126, 1), 1150.0f * std::sqrt(2.0f), 0.5f);
}

} // namespace
