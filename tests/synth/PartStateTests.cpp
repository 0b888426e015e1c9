/*
 * Checks how stored parameter values turn into a Patch, by two routes: PartState::snapshot() and
 * decode() of an EncodedPatch. An edit is clamped against the mode the part holds at that moment
 * and then stored. snapshot() clamps the stored numbers once more against the current mode, so the
 * Patch fits that mode while the stored numbers stay as they were. decode() applies the same
 * limits to a plain array of values, but only for version 1.
 */
#include "synth/EncodedPatch.h"
#include "synth/PartState.h"

#include <gtest/gtest.h>

namespace kiv::synth
{
namespace
{
// What the processor does for one edit of a part.
void edit(PartState& state, Parameter parameter, int value)
{
    // The range comes from the mode already in state, so the order of edits matters: a mode edit
    // has to come first if later edits are to be limited by it.
    state.values[static_cast<std::size_t>(parameter)] = clampForPart(state, parameter, value);
}

TEST(SynthPartState, FreshPartSnapshotsToTheDefaultPatch)
{
    const Patch patch = PartState {}.snapshot();
    EXPECT_EQ(patch.mode, 0);
    EXPECT_EQ(patch.wave, 0);
    EXPECT_EQ(patch.edit1, 0);
    EXPECT_EQ(patch.edit2, 0);
    EXPECT_EQ(patch.filter, 0);
    EXPECT_EQ(patch.cutoff, 127);
    EXPECT_EQ(patch.egTime, 64);
    EXPECT_EQ(patch.level, 127);
    EXPECT_EQ(patch.modType, 2);
    EXPECT_EQ(patch.egIntensity, 0);
    EXPECT_EQ(patch.resonance, 0);
    EXPECT_EQ(patch.drive, 0);
    EXPECT_FALSE(patch.ampEgDecay);
    EXPECT_EQ(patch.glide, 0);
    EXPECT_EQ(patch.pan, 0);
    EXPECT_EQ(patch.tuneCents, 0);
    EXPECT_EQ(patch.masterTuneCents, 0);
    EXPECT_EQ(patch.modDest, 0);
    EXPECT_EQ(patch.modSpeed, 0);
    EXPECT_EQ(patch.modDepth, 0);
    EXPECT_FALSE(patch.modBpmSync);
    // Comparing whole patches ties the literal defaults above to the Patch initialisers, so a
    // change on one side alone fails here.
    EXPECT_EQ(patch, Patch {});
}

TEST(SynthPartState, ModeChangeKeepsStoredEditsAndSnapshotReclamps)
{
    // The mode starts at 0, where Edit1 100 and Edit2 -40 are both within range and are stored
    // unchanged.
    PartState state;
    edit(state, Parameter::Edit1, 100);
    edit(state, Parameter::Edit2, -40);

    edit(state, Parameter::Mode, 2);
    Patch patch = state.snapshot();
    EXPECT_EQ(patch.edit1, 15);
    EXPECT_EQ(patch.edit2, -3);
    // Only the snapshot was cut to 15. Writing the clamped number back into state would lose the
    // 100 that the return to mode 0 has to bring back.
    EXPECT_EQ(state.get(Parameter::Edit1), 100);

    edit(state, Parameter::Mode, 0);
    patch = state.snapshot();
    EXPECT_EQ(patch.edit1, 100);
    EXPECT_EQ(patch.edit2, -40);
}

TEST(SynthPartState, WaveFollowsTheModeRange)
{
    PartState state;
    edit(state, Parameter::Mode, 13);
    // The mode edit doesn't touch the stored wave. It stays 0, and snapshot() lifts it to 1, the
    // lowest wave of mode 13.
    EXPECT_EQ(state.get(Parameter::Wave), 0);
    EXPECT_EQ(state.snapshot().wave, 1);

    edit(state, Parameter::Wave, 40);
    EXPECT_EQ(state.snapshot().wave, 40);
    // Mode 11 turns the stored 40 into 0 in the snapshot only, so mode 14, which accepts 40, shows
    // it again.
    edit(state, Parameter::Mode, 11);
    EXPECT_EQ(state.snapshot().wave, 0);
    edit(state, Parameter::Mode, 14);
    EXPECT_EQ(state.snapshot().wave, 40);
}

TEST(SynthPartState, ClampForPartUsesTheStoredMode)
{
    PartState state;
    EXPECT_EQ(clampForPart(state, Parameter::Mode, 20), 15);
    EXPECT_EQ(clampForPart(state, Parameter::Mode, -1), 0);
    EXPECT_EQ(clampForPart(state, Parameter::Edit2, 100), 63);
    EXPECT_EQ(clampForPart(state, Parameter::AmpEgDecay, 5), 1);
    EXPECT_EQ(clampForPart(state, Parameter::TuneCents, 80), 50);

    state.values[0] = 99; // a raw stored mode is read as mode 15
    // Mode 15 starts Edit2 at 0, so -10 becomes 0, whereas mode 0 takes negative values.
    EXPECT_EQ(clampForPart(state, Parameter::Edit2, -10), 0);
    EXPECT_EQ(clampForPart(state, Parameter::Wave, 7), 0);
    state.values[0] = 2;
    EXPECT_EQ(clampForPart(state, Parameter::Edit1, 100), 15);
    // None has no range, so its value passes through unchanged.
    EXPECT_EQ(clampForPart(state, Parameter::None, 1234), 1234);
}

TEST(SynthPartState, LoadThenSnapshotGivesThePatchBack)
{
    // Each field gets a value that differs from its default, so one that load() or snapshot()
    // dropped would show up as unequal. The values must also be legal in mode 6, or the clamping
    // in snapshot() would change them.
    Patch patch;
    patch.mode = 6;
    patch.wave = 17;
    patch.edit1 = 90;
    patch.edit2 = -20;
    patch.filter = 2;
    patch.cutoff = 33;
    patch.egIntensity = -12;
    patch.resonance = 100;
    patch.drive = 5;
    patch.egTime = 7;
    patch.ampEgDecay = true;
    patch.glide = 64;
    patch.pan = -63;
    patch.level = 91;
    patch.tuneCents = -3;
    patch.masterTuneCents = 12;
    patch.modType = 3;
    patch.modDest = 5;
    patch.modSpeed = 77;
    patch.modDepth = -63;
    patch.modBpmSync = true;

    PartState state;
    state.load(patch);
    EXPECT_EQ(state.get(Parameter::Pan), -63);
    EXPECT_EQ(state.get(Parameter::ModBpmSync), 1);
    EXPECT_EQ(state.snapshot(), patch);
}

TEST(SynthEncodedPatch, RefusesAnyVersionButOne)
{
    Patch out;
    // A level other than the default 127 reveals a decode() that resets the output before it
    // refuses the version.
    out.level = 33;
    const Patch before = out;
    for (int version : { -1, 0, 2 })
    {
        EncodedPatch encoded;
        encoded.version = version;
        EXPECT_FALSE(decode(encoded, out)) << version;
        EXPECT_EQ(out, before);
    }
}

TEST(SynthEncodedPatch, DecodeClampsEveryValueAgainstTheMode)
{
    EncodedPatch encoded;
    encoded.version = 1;
    PartState defaults;
    // Starting from the defaults leaves the other values legal, so the results below come from the
    // entries changed here.
    encoded.values = defaults.values;
    encoded.values[0] = 99; // mode
    encoded.values[1] = 50; // wave: only 0 in mode 15
    encoded.values[3] = -20; // edit2: 0..127 in mode 15
    encoded.values[10] = 7; // ampEgDecay
    // Index 13 is the level, cut from 500 to 127. Index 19 is modDepth, raised from -100 to -63.
    encoded.values[13] = 500;
    encoded.values[19] = -100;

    Patch out;
    ASSERT_TRUE(decode(encoded, out));
    EXPECT_EQ(out.mode, 15);
    EXPECT_EQ(out.wave, 0);
    EXPECT_EQ(out.edit2, 0);
    EXPECT_TRUE(out.ampEgDecay);
    EXPECT_EQ(out.level, 127);
    EXPECT_EQ(out.modDepth, -63);
    EXPECT_EQ(out.cutoff, 127);

    // Limits work upwards too: wave 0 is below the range of mode 13 and decodes as 1, just as in
    // snapshot().
    encoded.values[0] = 13;
    encoded.values[1] = 0;
    ASSERT_TRUE(decode(encoded, out));
    EXPECT_EQ(out.wave, 1);
}
} // namespace
} // namespace kiv::synth
