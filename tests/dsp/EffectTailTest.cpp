/*
 * Checks how long an effect goes on sounding after its input stops, first for single units and
 * then for three units in a row. For effects with feedback the expected tail is the loop time
 * multiplied by the number of repeats needed to fall below a threshold in dB, rounded up. Chained
 * units add their tails and separate ones compete for the longest, so the single-unit figures are
 * the base for the chain test.
 */
#include "dsp/EffectTail.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using kiv::dsp::EffectSettings;
using kiv::dsp::effectTailSeconds;

struct TailCase
{
    EffectSettings fx;
    double tempo;
    double seconds;
};

TEST(EffectTail, SecondsPerEffectType)
{
    // Edits run from 0 to 127, so 64 is slightly more than half, 0.504.
    const double e64 = 64.0 / 127.0;
    // The -60 dB used below is a factor of 0.001. For type 5 at 64 the feedback is 0.276, which
    // needs 6 repeats of 10.4 ms, about 0.063 s. A unit whose wet level is zero has no tail, as
    // the two type 9 rows show.
    const TailCase cases[] = {
        // One beat at 120 bpm (0.5 s) with feedback 0.9: ceil(ln 0.001 / ln 0.9) = 66 repeats.
        { { 1, 99, 127 }, 120.0, 33.0 },
        { { 3, 99, 127 }, 120.0, 33.0 },
        // Four beats at 30 bpm are 8 s, held to the 4 s line.
        { { 1, 127, 127 }, 30.0, 4.0 * std::ceil(std::log(0.001) / std::log(0.9)) },
        // Tempo below 20 counts as 20.
        { { 1, 0, 127 }, 5.0, 60.0 / 20.0 / 16.0 * 66.0 },
        { { 0, 0, 0 }, 120.0, 0.0 },
        { { 0, 127, 1 }, 120.0, 0.104 * std::ceil(std::log(0.001) / std::log(0.9)) },
        { { 2, 0, 0 }, 120.0, 0.0 },
        { { 2, 127, 127 }, 120.0, 0.361 * 66.0 },
        { { 4, 0, 0 }, 120.0, 4.0 },
        { { 5, 0, 64 },
          120.0,
          ((0.006 - 0.005 * e64) + (0.012 - 0.01 * e64)) * std::ceil(std::log(0.001) / std::log(0.1 + 0.35 * e64)) },
        { { 6, 0, 0 }, 120.0, 0.1 },
        { { 7, 127, 127 }, 120.0, 0.0 },
        { { 8, 0, 0 }, 120.0, 0.2 },
        { { 9, 64, 0 }, 120.0, 0.0 },
        { { 9, 64, 1 }, 120.0, 0.25 },
        { { 10, 127, 127 }, 120.0, 0.0 },
        { { 11, 127, 127 }, 120.0, 0.0 },
        { { 12, 127, 127 }, 120.0, 0.0 },
        { { 13, 0, 0 }, 120.0, 0.2 },
        { { 14, 0, 0 }, 120.0, 0.2 },
        { { 15, 0, 0 }, 120.0, 0.2 },
        { { 16, 127, 127 }, 120.0, 0.0 },
    };
    for (const TailCase& c : cases)
        EXPECT_NEAR(effectTailSeconds(c.fx, c.tempo, -60.0), c.seconds, 1e-9)
            << "type " << int(c.fx.type) << " edits " << int(c.fx.edit1) << "/" << int(c.fx.edit2);
}

TEST(EffectTail, ThresholdAtOrAboveFullScaleStillCountsOnePass)
{
    // At 0 dB the repeat count works out as zero and at 6 dB as negative, but the first echo still
    // sounds, so the count is held to at least one.
    EXPECT_NEAR(effectTailSeconds({ 1, 99, 127 }, 120.0, 0.0), 0.5, 1e-12);
    EXPECT_NEAR(effectTailSeconds({ 1, 99, 127 }, 120.0, 6.0), 0.5, 1e-12);
    // ln(1e-6) / ln(0.9) is 131.1, rounded up to 132 repeats of 0.5 s.
    EXPECT_NEAR(effectTailSeconds({ 1, 99, 127 }, 120.0, -120.0), 0.5 * 132.0, 1e-9);
}

TEST(EffectTail, ChainedTailsRunOnThroughTheNextUnit)
{
    const EffectSettings delay { 1, 99, 127 }; // 33 s
    const EffectSettings shifter { 9, 64, 50 }; // 0.25 s
    const EffectSettings room { 0, 127, 64 };
    // Taken from the function itself, so this test depends on how tails are combined and not on
    // the room's own figure.
    const double roomTail = effectTailSeconds(room, 120.0, -60.0);

    using kiv::dsp::effectChainTailSeconds;
    // The first flag links effects 1 and 2, the second links 2 and 3. Here the linked pair gives
    // 33 + 0.25 s, and the default third unit adds nothing.
    EXPECT_NEAR(effectChainTailSeconds({ delay, shifter, {} }, true, false, 120.0, -60.0), 33.25, 1e-9);
    EXPECT_NEAR(effectChainTailSeconds({ delay, shifter, room }, true, true, 120.0, -60.0), 33.25 + roomTail, 1e-9);
    // Unchained, the longest unit decides.
    EXPECT_NEAR(effectChainTailSeconds({ shifter, delay, room }, false, false, 120.0, -60.0), 33.0, 1e-9);
    // Effect 2 feeding effect 3 is heard only through it; effect 1 stands alone.
    EXPECT_NEAR(effectChainTailSeconds({ shifter, delay, { 16, 0, 0 } }, false, true, 120.0, -60.0), 33.0, 1e-9);
}

} // namespace
