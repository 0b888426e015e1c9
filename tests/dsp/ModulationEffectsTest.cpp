/*
 * Compares the effect unit's output with mathematics worked out in the test. Each test prepares a
 * fresh unit for a sample rate, runs a sine through it with an effect number and two edit values,
 * then checks the samples. The ring modulator is checked sample by sample, the pitch shifter by
 * its dominant frequency and by its largest step between neighbours.
 */
#include "EffectTestSignals.h"

#include "dsp/EffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::test::preparedUnit;
using kiv::dsp::test::runMono;

TEST(RingModulator, DryAtEditTwoZeroAndOnlyModulatedAtFull)
{
    constexpr double rate = 44100.0;
    const auto input = kiv::dsp::test::sine(300.0, rate, 2000);

    EffectProcessor dry = preparedUnit(rate);
    const auto unchanged = runMono(dry, input, { 7, 90, 0 });
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(unchanged[i], input[i]);

    // A second unit, so that its carrier starts at phase 0 as the reference below does.
    EffectProcessor wet = preparedUnit(rate);
    const auto ringed = runMono(wet, input, { 7, 127, 127 });
    // Carrier at 6005 Hz: the output is input x sin(carrier phase) and nothing else.
    double phase = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR(ringed[i], input[i] * std::sin(phase), 2e-3) << i;
        phase = std::fmod(phase + 2.0 * std::numbers::pi * 6005.0 / rate, 2.0 * std::numbers::pi);
    }
}

struct ShiftCase
{
    std::uint8_t edit1;
    double cents;
};

class PitchShifter : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P(PitchShifter, SineComesOutAtTheShiftedFrequency)
{
    const ShiftCase c = GetParam();
    for (double rate : { 44100.0, 96000.0 })
    {
        EffectProcessor unit = preparedUnit(rate);
        const auto out = runMono(unit, kiv::dsp::test::sine(400.0, rate, std::size_t(rate * 0.6)), { 9, c.edit1, 127 });
        const double expected = 400.0 * std::exp2(c.cents / 1200.0);
        // The first 0.1 s is left out of the measurement. The shifted sine lies between 100 and
        // 1600 Hz, inside the 60 to 2000 Hz search band.
        const double measured = kiv::dsp::test::dominantFrequency(out, std::size_t(rate * 0.1), rate, 60.0, 2000.0);
        EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 15.0)
            << "edit " << int(c.edit1) << " at " << rate << ": " << measured << " Hz, expected " << expected;
    }
}

// Edit 64 is the centre and the two sides have different step sizes: 2400 / 64 = 37.5 cents below,
// so 60 gives -150, and 2400 / 63 = 38.1 cents above, so 96 gives about 1219.
INSTANTIATE_TEST_SUITE_P(Edits, PitchShifter,
                         ::testing::Values(ShiftCase { 0, -2400.0 }, ShiftCase { 32, -1200.0 },
                                           ShiftCase { 60, -150.0 }, ShiftCase { 64, 0.0 },
                                           ShiftCase { 96, 32.0 * 2400.0 / 63.0 }, ShiftCase { 127, 2400.0 }));

TEST(PitchShifterTaps, CrossfadeHasNoClicks)
{
    // A slow sine shifted an octave down: the taps jump back only where their weight
    // is zero, so no step is larger than the signal's own slope allows.
    constexpr double rate = 44100.0;
    EffectProcessor unit = preparedUnit(rate);
    const auto out = runMono(unit, kiv::dsp::test::sine(100.0, rate, 44100, 1.0f), { 9, 32, 127 });
    float largestStep = 0.0f;
    for (std::size_t i = 4000; i < out.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(out[i] - out[i - 1]));
    // A full-scale 50 Hz sine moves at most 2 pi x 50 / 44100 = 0.007 per frame, so 0.03 leaves
    // about four times that.
    EXPECT_LT(largestStep, 0.03f);
}

} // namespace
