#include "dsp/CountIn.h"
#include "dsp/Metronome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kiv::dsp::CountIn;
using kiv::dsp::Metronome;
using kiv::dsp::MetronomeMode;

namespace
{

// Sample at which the count-in timer ends, or -1 within the limit.
long endSample(CountIn& countIn, double tempo, double rate, long limit)
{
    for (long n = 0; n < limit; ++n)
        if (countIn.advance(tempo, rate))
            return n;
    return -1;
}

} // namespace

TEST(CountIn, LengthIsOneBarForRec1AndTwoForRec2)
{
    struct Case
    {
        MetronomeMode mode;
        double stepQuarters;
        int stepsPerPage;
        double quarters;
    };
    const Case cases[] = {
        { MetronomeMode::Rec1, 0.25, 16, 4.0 },
        { MetronomeMode::Rec2, 0.25, 16, 8.0 },
        { MetronomeMode::Rec1, 0.25, 12, 3.0 },
        { MetronomeMode::Rec2, 1.0 / 3.0, 16, 32.0 / 3.0 },
    };
    for (const Case& c : cases)
    {
        CountIn countIn;
        countIn.start(c.stepQuarters, c.stepsPerPage, int(c.mode));
        EXPECT_TRUE(countIn.active);
        EXPECT_NEAR(countIn.lengthQuarters, c.quarters, 1e-12);
        // 120 bpm at 48 kHz: 24000 samples per quarter; it ends on the first
        // sample at which its whole length has passed.
        const long expected = long(std::llround(c.quarters * 24000.0));
        EXPECT_NEAR(endSample(countIn, 120.0, 48000.0, 400000), expected, 1) << c.quarters;
        EXPECT_FALSE(countIn.active);
        EXPECT_FALSE(countIn.advance(120.0, 48000.0)) << "ends once";
    }
}

TEST(CountIn, EndsWithTheMetronomeCountInIn44)
{
    for (MetronomeMode mode : { MetronomeMode::Rec1, MetronomeMode::Rec2 })
    {
        Metronome m;
        m.prepare(48000.0);
        m.mode = std::uint8_t(mode);
        m.startWithCountIn(Metronome::beatsPerBarFor(0.25, 16));
        CountIn countIn;
        countIn.start(0.25, 16, int(mode));

        long metronomeEnd = -1;
        long timerEnd = -1;
        for (long n = 0; n < 10 * 24000 && timerEnd < 0; ++n)
        {
            if (m.processSample(120.0).countInFinished)
                metronomeEnd = n;
            if (countIn.advance(120.0, 48000.0))
                timerEnd = n;
        }
        const long beats = mode == MetronomeMode::Rec1 ? 4 : 8;
        EXPECT_EQ(metronomeEnd, beats * 24000);
        // The timer sums quarters with a far smaller tolerance than the metronome's
        // beat rounding, so rounding in the sum may put it one sample later.
        EXPECT_GE(timerEnd, metronomeEnd);
        EXPECT_LE(timerEnd, metronomeEnd + 1);
    }
}

TEST(CountIn, StandsStillWithoutAUsableTempoOrRate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double pairs[][2] = { { nan, 48000.0 }, { inf, 48000.0 }, { 0.0, 48000.0 }, { 120.0, 0.0 }, { 120.0, nan } };
    for (const auto& p : pairs)
    {
        CountIn countIn;
        countIn.start(0.25, 16, int(MetronomeMode::Rec1));
        EXPECT_EQ(endSample(countIn, p[0], p[1], 200000), -1);
        EXPECT_EQ(countIn.elapsedQuarters, 0.0);
        EXPECT_TRUE(countIn.active);
    }
}
