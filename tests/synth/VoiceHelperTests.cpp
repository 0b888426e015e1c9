/*
 * Checks two helpers used when a synth note starts, and a filter's recovery from infinite or
 * overflowing numbers, by comparing results with fixed values.
 */
#include "synth/NoteStart.h"
#include "synth/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kiv::synth
{
namespace
{
TEST(SynthNoteStart, AccentLiftsTheLevelTowardsTheTop)
{
    struct Case
    {
        int level, accent, expected;
    };
    // The expected values fit a lift by the accent's share of the room above: 63 with accent 64
    // gives 63 + (127 - 63) x 64 / 127 = 95.25, so 95. Levels and accents outside 0 to 127 are
    // clamped.
    const Case cases[] = {
        { 127, 127, 127 }, { 0, 127, 127 }, { 0, 0, 0 },      { 63, 64, 95 },
        { 100, 127, 127 }, { 91, 50, 105 }, { 200, 50, 127 }, { -5, 300, 127 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(accentedLevel(c.level, c.accent), c.expected) << c.level << " " << c.accent;
}

TEST(SynthNoteStart, PitchKnobPicksNotes36To72)
{
    EXPECT_EQ(noteForPitchKnob(0.0), 36);
    EXPECT_EQ(noteForPitchKnob(0.5), 54);
    EXPECT_EQ(noteForPitchKnob(1.0), 72);
    EXPECT_EQ(noteForPitchKnob(2.0), 72);
    EXPECT_EQ(noteForPitchKnob(-1.0), 36);
    EXPECT_EQ(noteForPitchKnob(std::numeric_limits<double>::quiet_NaN()), 36);
    // 36 x 0.125 = 4.5 rounds to the even 4.
    EXPECT_EQ(noteForPitchKnob(0.125), 40);
}

TEST(SynthStateVariableFilter, StateThatWentNonFiniteIsCleared)
{
    StateVariableFilter filter;
    filter.s1 = std::numeric_limits<double>::infinity();
    EXPECT_EQ(filter.process(0.5, 0.3, 1.0, 0), 0.0);
    EXPECT_EQ(filter.s1, 0.0);
    EXPECT_EQ(filter.s2, 0.0);

    // The huge input gives zero too, and the ordinary one after it must work again, so nothing
    // non-finite may stay in the state.
    EXPECT_EQ(filter.process(1e308, 4.0, 0.1, 1), 0.0);
    const double next = filter.process(0.5, 0.3, 1.0, 0);
    EXPECT_TRUE(std::isfinite(next));
    EXPECT_GT(next, 0.0);
}
} // namespace
} // namespace kiv::synth
