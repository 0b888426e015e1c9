// A unit whose tail has faded below -120 dBFS after its input fell silent
// lets the tail go and idles; these tests pin that it does so in bounded time
// and that nobody can hear the difference.
#include "EffectTestSignals.h"

#include "dsp/NoDenormals.h"
#include "dsp/EffectProcessor.h"
#include "dsp/EffectTail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::EffectSettings;
using kiv::dsp::Stereo;
using kiv::dsp::test::preparedUnit;

constexpr double kRate = 8000.0;
constexpr double kTempo = 133.0;

// The audio block runs with denormals flushed, and so does this.
using FlushDenormals = kiv::dsp::ScopedNoDenormals;

Stereo burstFrame(std::size_t i)
{
    const float x = 0.9f * std::sin(0.37f * static_cast<float>(i)) * (i % 5 == 0 ? -1.0f : 0.8f);
    return { x, 0.6f * x - 0.2f * std::cos(0.11f * static_cast<float>(i)) };
}

float differenceOf(Stereo a, Stereo b) { return std::max(std::fabs(a.left - b.left), std::fabs(a.right - b.right)); }

bool stateIsZero(const EffectProcessor& unit)
{
    const auto zero = [](Stereo s) { return std::bit_cast<std::uint64_t>(s) == 0; };
    return std::all_of(unit.delayLine.begin(), unit.delayLine.end(), zero) && zero(unit.filterLow)
           && zero(unit.filterBand) && zero(unit.filterHigh) && zero(unit.phaserState) && zero(unit.crushHeld)
           && std::bit_cast<std::uint32_t>(unit.envelope) == 0;
}

struct Case
{
    const char* name;
    EffectSettings fx;
    // Whether the unit sounds afterwards exactly as a fresh one (no sweep
    // phase that has moved on).
    bool asFresh;
};

class FaintTail : public ::testing::TestWithParam<Case>
{
};

// A burst, then silence: the unit goes idle within its tail down to
// -120 dB (the time the tail model gives) plus a line's length plus a
// second, while its output stays within 1e-6 of a unit that keeps the faint
// tail; fed again it still does, and it answers as a fresh unit would.
TEST_P(FaintTail, GoesIdleInBoundedTimeAndSoundsAsTheTailKept)
{
    const FlushDenormals flush;
    const EffectSettings fx = GetParam().fx;
    EffectProcessor unit = preparedUnit(kRate);
    EffectProcessor kept = preparedUnit(kRate);
    kept.keepFaintTails = true;

    constexpr std::size_t kBurst = 1500;
    for (std::size_t i = 0; i < kBurst; ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(unit.process(burstFrame(i), fx, kTempo)),
                  std::bit_cast<std::uint64_t>(kept.process(burstFrame(i), fx, kTempo)));

    const double bound =
        kiv::dsp::effectTailSeconds(fx, kTempo, -120.0) + static_cast<double>(unit.delayFrames()) / kRate + 1.0;
    const auto limit = static_cast<std::size_t>(bound * kRate);
    std::size_t frames = 0;
    float worst = 0.0f;
    while (frames < limit && ! unit.idleWithoutInput(fx.type))
    {
        worst = std::max(worst, differenceOf(unit.process({}, fx, kTempo), kept.process({}, fx, kTempo)));
        ++frames;
    }
    ASSERT_LT(frames, limit) << "not idle " << bound << " s after the burst";
    EXPECT_TRUE(stateIsZero(unit));
    EXPECT_LE(worst, 1.0e-6f);
    RecordProperty("seconds_to_idle", std::to_string(static_cast<double>(frames) / kRate));

    // More silence, then a second burst: the kept tail is never heard.
    for (std::size_t i = 0; i < 3000; ++i)
        worst = std::max(worst, differenceOf(unit.process({}, fx, kTempo), kept.process({}, fx, kTempo)));
    EffectProcessor fresh = preparedUnit(kRate);
    for (std::size_t i = 0; i < 4000; ++i)
    {
        const Stereo in = burstFrame(i + 77);
        const Stereo out = unit.process(in, fx, kTempo);
        worst = std::max(worst, differenceOf(out, kept.process(in, fx, kTempo)));
        const Stereo first = fresh.process(in, fx, kTempo);
        if (GetParam().asFresh)
        {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(out), std::bit_cast<std::uint64_t>(first)) << i;
        }
    }
    EXPECT_LE(worst, 1.0e-6f);
}

// Strong feedback and high resonance: the longest tails of each type.
const Case kCases[] = {
    { "RoomLongest", { 0, 127, 127 }, true },    { "RoomShort", { 0, 40, 127 }, true },
    { "TempoPingPong", { 1, 60, 127 }, true },   { "FreePingPongLongest", { 2, 127, 127 }, true },
    { "ModulatedDelay", { 3, 50, 127 }, false }, { "Chorus", { 5, 64, 127 }, false },
    { "Phaser", { 6, 64, 127 }, false },         { "Vowel", { 8, 64, 64 }, true },
    { "PitchShifter", { 9, 100, 127 }, false },  { "Compressor", { 10, 127, 127 }, true },
    { "Decimator", { 12, 90, 64 }, false },      { "EqualiserBoost", { 13, 127, 127 }, true },
    { "EqualiserCut", { 13, 0, 0 }, true },      { "LowPassLowestMostResonant", { 14, 0, 127 }, true },
    { "LowPassHigh", { 14, 100, 127 }, true },   { "HighPass", { 15, 30, 127 }, true },
};

INSTANTIATE_TEST_SUITE_P(Types, FaintTail, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// A quiet input that is not silence keeps the tail: only exact silence lets
// faint state go.
TEST(FaintTail, QuietInputThatIsNotSilenceKeepsTheTail)
{
    const FlushDenormals flush;
    const EffectSettings fx { 14, 0, 127 };
    EffectProcessor unit = preparedUnit(kRate);
    EffectProcessor kept = preparedUnit(kRate);
    kept.keepFaintTails = true;
    for (std::size_t i = 0; i < 40 * static_cast<std::size_t>(kRate); ++i)
    {
        const float x = i < 200 ? 0.5f : 1.0e-9f;
        const Stereo a = unit.process({ x, x }, fx, kTempo);
        const Stereo b = kept.process({ x, x }, fx, kTempo);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << i;
    }
    EXPECT_FALSE(unit.idleWithoutInput(fx.type));
}

// A line left faint by a delay type is cleared too when a type that does not
// write the line follows, so the filter can idle.
TEST(FaintTail, FaintLineLeftByAnotherTypeIsCleared)
{
    const FlushDenormals flush;
    EffectProcessor unit = preparedUnit(kRate);
    for (std::size_t i = 0; i < 200; ++i)
        unit.process({ 1.0e-7f, -1.0e-7f }, { 2, 100, 20 }, kTempo);
    const EffectSettings filter { 14, 64, 64 };
    std::size_t frames = 0;
    while (frames < 2 * unit.delayFrames() && ! unit.idleWithoutInput(filter.type))
    {
        unit.process({}, filter, kTempo);
        ++frames;
    }
    EXPECT_EQ(frames, unit.delayFrames());
    EXPECT_TRUE(stateIsZero(unit));
}

} // namespace
