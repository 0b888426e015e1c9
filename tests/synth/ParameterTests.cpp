/*
 * Pins down the synth parameters' names, ranges and clamping. The first tests read parameterSpecs
 * and the limits that bounds() gives for a mode; the later ones write through set() and check the
 * resulting Patch fields. The ranges of wave, edit1 and edit2 depend on the mode, so the order of
 * set() calls within a test matters.
 */
#include "synth/Parameter.h"
#include "synth/Patch.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::synth
{
namespace
{
// Saved projects store the values under these names, so they must never drift.
TEST(SynthParameter, NamesAndDefaultRangesInStorageOrder)
{
    // The position in this list is the parameter's index, so a reordering fails just like a
    // renaming. The list must hold at least parameterCount entries, since the loop indexes it up
    // to there.
    const char* names[] = { "mode",        "wave",      "edit1",     "edit2",           "filter",     "cutoff",
                            "egIntensity", "resonance", "drive",     "egTime",          "ampEgDecay", "glide",
                            "pan",         "level",     "tuneCents", "masterTuneCents", "modType",    "modDest",
                            "modSpeed",    "modDepth",  "modBpmSync" };
    for (int i = 0; i < parameterCount; ++i)
        EXPECT_EQ(std::string(parameterSpecs[static_cast<std::size_t>(i)].name), names[i]) << i;

    // By the list above, 3 is edit2, 6 egIntensity, 16 modType and 17 modDest.
    EXPECT_EQ(parameterSpecs[3].min, -63);
    EXPECT_EQ(parameterSpecs[3].max, 127);
    EXPECT_EQ(parameterSpecs[6].min, -63);
    EXPECT_EQ(parameterSpecs[16].max, 4);
    EXPECT_EQ(parameterSpecs[17].max, 5);
}

TEST(SynthParameter, ModeDependentRanges)
{
    struct Row
    {
        int waveMin, waveMax, edit1Max, edit2Min, edit2Max;
    };
    // The row index is the mode. Mode 2, for example, narrows edit1 to 0..15 and edit2 to -3..3,
    // while modes 13 and 14 start wave at 1. There is no column for the lower end of edit1, which
    // is 0 in every mode.
    const Row rows[16] = {
        { 0, 3, 127, -63, 63 },  { 0, 19, 127, -63, 63 }, { 0, 3, 15, -3, 3 },     { 0, 15, 127, -63, 63 },
        { 0, 19, 127, -63, 63 }, { 0, 3, 127, 0, 127 },   { 0, 19, 127, -63, 63 }, { 0, 3, 127, 0, 127 },
        { 0, 1, 127, -63, 63 },  { 0, 3, 127, 0, 127 },   { 0, 4, 127, 0, 127 },   { 0, 0, 127, -63, 63 },
        { 0, 0, 127, -63, 63 },  { 1, 76, 127, 0, 127 },  { 1, 76, 127, 0, 127 },  { 0, 0, 127, 0, 127 },
    };
    for (int mode = 0; mode < 16; ++mode)
    {
        const Row& row = rows[mode];
        const ParameterSpec wave = bounds(Parameter::Wave, mode);
        const ParameterSpec edit1 = bounds(Parameter::Edit1, mode);
        const ParameterSpec edit2 = bounds(Parameter::Edit2, mode);
        EXPECT_EQ(wave.min, row.waveMin) << mode;
        EXPECT_EQ(wave.max, row.waveMax) << mode;
        EXPECT_EQ(edit1.min, 0) << mode;
        EXPECT_EQ(edit1.max, row.edit1Max) << mode;
        EXPECT_EQ(edit2.min, row.edit2Min) << mode;
        EXPECT_EQ(edit2.max, row.edit2Max) << mode;
        EXPECT_EQ(std::string(edit2.name), "edit2");
        // Parameters outside the oscillator keep their default range in every mode.
        EXPECT_EQ(bounds(Parameter::Pan, mode).min, -63);
        EXPECT_EQ(bounds(Parameter::Pan, mode).max, 63);
    }
    // Out-of-range modes are read as the nearest mode.
    EXPECT_EQ(bounds(Parameter::Edit2, 99).min, 0);
    // Mode 99 reads as 15, where edit2 starts at 0 instead of mode 0's -63; mode -5 reads as 0.
    EXPECT_EQ(bounds(Parameter::Edit1, -5).max, 127);
}

TEST(SynthParameter, NoneIsRejected)
{
    const ParameterSpec none = bounds(Parameter::None, 0);
    EXPECT_EQ(std::string(none.name), "");
    EXPECT_FALSE(isValid(Parameter::None));
    EXPECT_FALSE(isValid(static_cast<Parameter>(-1)));

    Patch patch;
    set(patch, Parameter::None, 5);
    set(patch, static_cast<Parameter>(40), 5);
    // Both the None value and an index past the table must leave the patch at its defaults.
    EXPECT_EQ(patch, Patch {});
}

TEST(SynthParameter, SetClampsAndStoresSwitchesAsBooleans)
{
    Patch patch;
    set(patch, Parameter::AmpEgDecay, 5);
    EXPECT_TRUE(patch.ampEgDecay);
    set(patch, Parameter::AmpEgDecay, -1);
    // A plain conversion of -1 to bool would give true; clamping to the switch's range first gives
    // false.
    EXPECT_FALSE(patch.ampEgDecay);
    set(patch, Parameter::ModBpmSync, 200);
    EXPECT_TRUE(patch.modBpmSync);

    set(patch, Parameter::TuneCents, 80);
    EXPECT_EQ(patch.tuneCents, 50);
    set(patch, Parameter::MasterTuneCents, -80);
    EXPECT_EQ(patch.masterTuneCents, -50);
    set(patch, Parameter::Filter, 9);
    EXPECT_EQ(patch.filter, 3);
    set(patch, Parameter::ModDest, -2);
    EXPECT_EQ(patch.modDest, 0);
    set(patch, Parameter::Mode, 300);
    EXPECT_EQ(patch.mode, 15);
}

TEST(SynthParameter, SettingTheModeReclampsTheOscillatorValues)
{
    Patch patch;
    set(patch, Parameter::Mode, 1);
    set(patch, Parameter::Wave, 19);
    set(patch, Parameter::Edit1, 100);
    set(patch, Parameter::Edit2, -40);

    set(patch, Parameter::Mode, 2);
    // 19, 100 and -40 all fit mode 1, and the change to mode 2 alone pulls them to its nearest
    // limits.
    EXPECT_EQ(patch.wave, 3);
    EXPECT_EQ(patch.edit1, 15);
    EXPECT_EQ(patch.edit2, -3);

    set(patch, Parameter::Mode, 13);
    // Wave 3 already lies within mode 13's 1..76 and stays, while edit2 rises from -3 to the new
    // minimum 0.
    EXPECT_EQ(patch.wave, 3);
    EXPECT_EQ(patch.edit2, 0);
    set(patch, Parameter::Wave, 0);
    EXPECT_EQ(patch.wave, 1);
    set(patch, Parameter::Wave, 500);
    EXPECT_EQ(patch.wave, 76);

    // Wave and edits are clamped against the mode in force when they are set.
    set(patch, Parameter::Mode, 2);
    set(patch, Parameter::Edit1, 100);
    EXPECT_EQ(patch.edit1, 15);
}
} // namespace
} // namespace kiv::synth
