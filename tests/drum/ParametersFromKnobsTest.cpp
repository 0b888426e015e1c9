/*
 * Checks the conversion from knob positions and part settings to the integer parameters of a hit.
 * Knob values are scaled, rounded and limited to their range, the modulation type and destination
 * are only limited, and the other settings come through unchanged.
 */
#include "drum/ParametersFromKnobs.h"

#include <gtest/gtest.h>

#include <limits>

namespace kiv::drum
{
namespace
{
// Varies the three knobs and fixes the remaining arguments, whose values the pass-through test
// below expects back.
Parameters fromKnobs(double pitch, double level, double pan)
{
    return parametersFromKnobs(12, pitch, 90, false, level, pan, true, 3, 2, 100, -20, true);
}

TEST(ParametersFromKnobs, KnobsRoundToNearestTiesToEven)
{
    // Pitch maps to knob * 126 - 63, level to knob * 127 and pan to knob * 63. Pitch 0.75 gives
    // 31.5, a tie that goes to the even 32.
    const struct
    {
        double pitch, level, pan;
        int expectPitch, expectLevel, expectPan;
    } cases[] = {
        { 0.5, 1.0, 0.0, 0, 127, 0 },      { 0.0, 0.0, -1.0, -63, 0, -63 },
        { 1.0, 0.5, 1.0, 63, 64, 63 }, // 63.5 rounds to the even 64
        { 0.75, 0.25, 0.5, 32, 32, 32 }, // 31.5, 31.75, 31.5
        { 0.25, 0.1, -0.5, -32, 13, -32 }, // -31.5, 12.7, -31.5
        { 2.0, -1.0, 5.0, 63, 0, 63 }, // knobs beyond their travel stop at the ends
    };
    for (const auto& c : cases)
    {
        const Parameters p = fromKnobs(c.pitch, c.level, c.pan);
        EXPECT_EQ(p.pitch, c.expectPitch) << c.pitch;
        EXPECT_EQ(p.level, c.expectLevel) << c.level;
        EXPECT_EQ(p.pan, c.expectPan) << c.pan;
    }
    // NaN ends up at the bottom of each range, which for pitch and pan is -63 and not the centre.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Parameters p = fromKnobs(nan, nan, nan);
    EXPECT_EQ(p.pitch, -63);
    EXPECT_EQ(p.level, 0);
    EXPECT_EQ(p.pan, -63);
}

TEST(ParametersFromKnobs, PartSettingsPassThroughAndModulationChoicesAreClamped)
{
    Parameters p = fromKnobs(0.5, 1.0, 0.0);
    EXPECT_EQ(p.sample, 12);
    EXPECT_EQ(p.egTime, 90);
    EXPECT_FALSE(p.ampEg);
    EXPECT_TRUE(p.accentEnabled);
    EXPECT_FALSE(p.roll);
    EXPECT_EQ(p.modType, 3);
    EXPECT_EQ(p.modDest, 2);
    EXPECT_EQ(p.modSpeed, 100);
    EXPECT_EQ(p.modDepth, -20);
    EXPECT_TRUE(p.modBpmSync);

    // Type is limited to 0..4 and destination to 0..2.
    p = parametersFromKnobs(1, 0.5, 0, true, 1, 0, false, 9, 7, 0, 0, false);
    EXPECT_EQ(p.modType, 4);
    EXPECT_EQ(p.modDest, 2);
    p = parametersFromKnobs(1, 0.5, 0, true, 1, 0, false, -3, -1, 0, 0, false);
    EXPECT_EQ(p.modType, 0);
    EXPECT_EQ(p.modDest, 0);
}
} // namespace
} // namespace kiv::drum
