/*
 * Checks the path of a parameter value from controller data to a setting. normalizedForProcessor
 * first turns a raw value into the stored range of its parameter, and parameterEffect then turns a
 * stored value into one or two setting changes, limiting it again so that odd input stays in
 * range. The NRPN lookup stands before both: it tells which parameter and part a number addresses
 * and whether its value has fourteen bits. The tests use tables of inputs and expected results, so
 * a new parameter is mostly a new row.
 */
#include "midi/Normalization.h"
#include "midi/ParameterEffect.h"
#include "midi/ParameterMap.h"

#include <gtest/gtest.h>

namespace kiv::midi
{
namespace
{
// The value travels in data2, the field that normalization rewrites.
Event parameterEvent(Parameter parameter, int value)
{
    Event event;
    event.type = EventType::Parameter;
    event.parameter = parameter;
    event.data2 = value;
    return event;
}

TEST(ParameterNormalization, ConvertsParametersWithFewSteps)
{
    struct Case
    {
        Parameter parameter;
        int in;
        int out;
    };
    // Parameters with few steps divide the range 0 to 127 evenly. With three steps 85 * 3 / 128 is
    // just under 2 and gives 1, while 86 gives 2. SynthModDest has steps of 16 values but a
    // reordered result: 16 gives 3, 63 gives 5, 79 gives 1 and 80 gives 2. DrumSample is raised by
    // one and held at 207. SynthTuneCents is stored as cents plus 64, so -50 becomes 14 and 50
    // becomes 114.
    const Case cases[] = {
        { Parameter::SynthMode, 127, 15 },     { Parameter::SynthMode, 8, 1 },
        { Parameter::SynthModType, 70, 4 },    { Parameter::SynthModType, 40, 2 },
        { Parameter::DrumModType, 63, 3 },     { Parameter::SynthModDest, 15, 0 },
        { Parameter::SynthModDest, 16, 3 },    { Parameter::SynthModDest, 63, 5 },
        { Parameter::SynthModDest, 79, 1 },    { Parameter::SynthModDest, 80, 2 },
        { Parameter::SynthFilter, 127, 3 },    { Parameter::FxChain, 64, 2 },
        { Parameter::Fx3Type, 127, 15 },       { Parameter::SynthSelect, 42, 0 },
        { Parameter::DrumSelect, 85, 1 },      { Parameter::DrumSelect, 86, 2 },
        { Parameter::DrumModDest, 79, 1 },     { Parameter::DrumModDest, 80, 2 },
        { Parameter::DrumSample, 0, 1 },       { Parameter::DrumSample, 133, 134 },
        { Parameter::DrumSample, 300, 207 },   { Parameter::SynthTuneCents, 0, 14 },
        { Parameter::SynthTuneCents, 64, 64 }, { Parameter::SynthTuneCents, 127, 114 },
        { Parameter::SynthCutoff, 100, 100 },  { Parameter::DrumMutes, 20000, 16383 },
        { Parameter::SynthLevel, -4, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizedForProcessor(parameterEvent(c.parameter, c.in)).data2, c.out)
            << "parameter " << static_cast<int>(c.parameter) << " value " << c.in;

    // Only parameter events are converted, so the 300 of a note passes through even though it is
    // beyond any MIDI data byte.
    Event note;
    note.type = EventType::NoteOn;
    note.data2 = 300;
    EXPECT_EQ(normalizedForProcessor(note).data2, 300);
}

TEST(ParameterNormalization, SwingStoresTheSmallestValueOfEachPercentage)
{
    // Several raw values share a percentage. The stored value must give the same percentage as the
    // raw one, and the value just below it must give a smaller one, which proves that it is the
    // first of its group.
    for (int v = 0; v <= 127; ++v)
    {
        const int stored = normalizedValue(Parameter::Swing, v);
        EXPECT_EQ(swingPercentFromNormalized(stored), swingPercentForValue(v)) << "value " << v;
        // Zero has no value below it to compare with.
        if (stored > 0)
        {
            EXPECT_LT(swingPercentFromNormalized(stored - 1), swingPercentForValue(v)) << "value " << v;
        }
    }
    EXPECT_EQ(swingPercentForValue(99), 69);
    EXPECT_EQ(swingPercentForValue(4), 50);
    EXPECT_EQ(swingPercentForValue(125), 75);
}

TEST(ParameterNormalization, TuneCentsCurveIsFinerAroundTheCentre)
{
    // From 38 to 90 two values make one cent, (value - 64) / 2 rounded toward zero: 65 gives 0, 66
    // gives 1 and 89 gives 12. Outside that span each value is one cent, value - 50 below and
    // value - 77 above, so the ends reach -50 and 50. The two rules meet at 37 and 38, which both
    // give -13.
    const int cases[][2] = { { 0, -50 }, { 37, -13 }, { 38, -13 }, { 63, 0 },  { 64, 0 },
                             { 65, 0 },  { 66, 1 },   { 89, 12 },  { 90, 13 }, { 127, 50 } };
    for (const auto& c : cases)
        EXPECT_EQ(tuneCentsForValue(c[0]), c[1]) << "value " << c[0];
}

TEST(ParameterEffects, DescribeTheSettingAndValue)
{
    struct Case
    {
        int part;
        Parameter parameter;
        int value;
        // The synth mode, which changes how the wave and edit values are read.
        int mode;
        Setting setting;
        int intValue;
        synth::Parameter synthParameter;
    };
    using SP = synth::Parameter;
    // Signed values are stored around 64: 90 gives 26 and 70 gives 6. A stored 0 would give -64,
    // so it is held at -63 to keep both directions equal. The mode matters for the same input:
    // SynthEdit1 at 100 gives 15 in mode 2 but stays 100 in mode 0, and SynthWave 2 is kept in
    // mode 1 but becomes 0 in mode 11. Part -1 addresses global parameters.
    const Case cases[] = {
        { 2, Parameter::DrumEgTime, 24, 0, Setting::DrumEgTime, 24, SP::None },
        { 2, Parameter::DrumModDepth, 90, 0, Setting::DrumModDepth, 26, SP::None },
        { 2, Parameter::DrumModDepth, 0, 0, Setting::DrumModDepth, -63, SP::None },
        { 2, Parameter::DrumSelect, 2, 0, Setting::PartSelect, 2, SP::None },
        { 4, Parameter::DrumSample, 300, 0, Setting::DrumSample, 207, SP::None },
        { 4, Parameter::DrumRoll, 127, 0, Setting::PendingRoll, 1, SP::None },
        { 9, Parameter::SynthTuneCents, 70, 0, Setting::SynthParameter, 6, SP::TuneCents },
        { 9, Parameter::SynthTuneCents, 14, 0, Setting::SynthParameter, -50, SP::TuneCents },
        { 9, Parameter::SynthTuneCents, 114, 0, Setting::SynthParameter, 50, SP::TuneCents },
        { 9, Parameter::SynthWave, 2, 1, Setting::SynthParameter, 2, SP::Wave },
        { 9, Parameter::SynthWave, 2, 11, Setting::SynthParameter, 0, SP::Wave },
        { 10, Parameter::SynthEdit1, 100, 2, Setting::SynthParameter, 15, SP::Edit1 },
        { 10, Parameter::SynthEdit1, 100, 0, Setting::SynthParameter, 100, SP::Edit1 },
        { 10, Parameter::SynthEdit2, 127, 2, Setting::SynthParameter, 3, SP::Edit2 },
        { 10, Parameter::SynthModDepth, 0, 0, Setting::SynthParameter, -63, SP::ModDepth },
        { 10, Parameter::SynthMode, 40, 0, Setting::SynthParameter, 15, SP::Mode },
        { 10, Parameter::SynthModBpmSync, 1, 0, Setting::SynthParameter, 1, SP::ModBpmSync },
        { 10, Parameter::SynthCutoff, 100, 0, Setting::SynthParameter, 100, SP::Cutoff },
        { 13, Parameter::SynthSend, 64, 0, Setting::PartSend, 1, SP::None },
        { -1, Parameter::Fx1Type, 15, 0, Setting::FxType, 15, SP::None },
        { -1, Parameter::Fx3Edit2, 200, 0, Setting::FxEdit2, 127, SP::None },
        { -1, Parameter::Swing, 127, 0, Setting::PendingSwing, 75, SP::None },
        { -1, Parameter::RollType, 127, 0, Setting::PendingRollType, 4, SP::None },
        { -1, Parameter::RollType, 42, 0, Setting::PendingRollType, 2, SP::None },
        { -1, Parameter::SynthMutes, 21, 0, Setting::SynthMutes, 21, SP::None },
        { -1, Parameter::DrumMutes, 257, 0, Setting::DrumMutes, 257, SP::None },
        { 15, Parameter::DrumAccentLevel, 300, 0, Setting::DrumAccentLevel, 127, SP::None },
    };
    for (const Case& c : cases)
    {
        const ParameterEffect effect = parameterEffect(c.part, static_cast<int>(c.parameter), c.value, c.mode);
        // An assertion, because changes[0] has no meaning when the count is 0.
        ASSERT_GE(effect.count, 1) << "parameter " << static_cast<int>(c.parameter);
        const SettingChange& change = effect.changes[0];
        EXPECT_EQ(change.setting, c.setting) << "parameter " << static_cast<int>(c.parameter);
        EXPECT_EQ(change.intValue, c.intValue) << "parameter " << static_cast<int>(c.parameter) << " value " << c.value;
        EXPECT_EQ(change.synthParameter, c.synthParameter);
        // Only parts 0 to 13 are passed on. The accent's part 15 and the global -1 both give -1.
        EXPECT_EQ(change.part, c.part >= 0 && c.part <= 13 ? c.part : -1);
    }
}

TEST(ParameterEffects, EffectSlotsAndChainFlags)
{
    const ParameterEffect edit = parameterEffect(-1, static_cast<int>(Parameter::Fx2Edit1), 50, 0);
    ASSERT_EQ(edit.count, 1);
    EXPECT_EQ(edit.changes[0].setting, Setting::FxEdit1);
    // Slots count from zero, so the second effect is slot 1.
    EXPECT_EQ(edit.changes[0].slot, 1);

    // One stored value sets both chain flags. The flag that is off is reported too, so that
    // choosing 2 after another chain clears the old link.
    const ParameterEffect chain = parameterEffect(-1, static_cast<int>(Parameter::FxChain), 2, 0);
    ASSERT_EQ(chain.count, 2);
    EXPECT_EQ(chain.changes[0].setting, Setting::Chain12);
    EXPECT_EQ(chain.changes[0].intValue, 0);
    EXPECT_EQ(chain.changes[1].setting, Setting::Chain23);
    EXPECT_EQ(chain.changes[1].intValue, 1);
}

TEST(ParameterEffects, SynthPanAndLevelAlsoSetThePartsMix)
{
    // The synth parameter gets the signed value 127 - 64 = 63, and the mix gets the same value
    // divided by 63, which is 1.0.
    const ParameterEffect pan = parameterEffect(11, static_cast<int>(Parameter::SynthPan), 127, 0);
    ASSERT_EQ(pan.count, 2);
    EXPECT_EQ(pan.changes[0].intValue, 63);
    EXPECT_EQ(pan.changes[1].setting, Setting::PartPan);
    EXPECT_EQ(pan.changes[1].part, 11);
    EXPECT_FLOAT_EQ(pan.changes[1].floatValue, 1.0f);
    // Value 0 would give slightly below -1; the mix setting stays within its range.
    EXPECT_FLOAT_EQ(parameterEffect(11, 14, 0, 0).changes[1].floatValue, -1.0f);

    const ParameterEffect level = parameterEffect(11, static_cast<int>(Parameter::SynthLevel), 127, 0);
    ASSERT_EQ(level.count, 2);
    EXPECT_EQ(level.changes[1].setting, Setting::PartLevel);
    // Level is scaled by 127, without a centre, so the top value is full level.
    EXPECT_FLOAT_EQ(level.changes[1].floatValue, 1.0f);

    const ParameterEffect drumPan = parameterEffect(0, static_cast<int>(Parameter::DrumPan), 1, 0);
    // Drums have no synth parameter to set, so the float value is in the first change. Pan 1 gives
    // (1 - 64) / 63 = -1.
    EXPECT_FLOAT_EQ(drumPan.changes[0].floatValue, -1.0f);
    EXPECT_FLOAT_EQ(parameterEffect(0, static_cast<int>(Parameter::DrumPitch), 127, 0).changes[0].floatValue, 1.0f);
}

TEST(ParameterEffects, OtherGroupsUnusedAndUnknownChangeNothing)
{
    // Parameters only act on a part of their own group: drum parameters on synth part 9, synth
    // parameters on drum part 0 or the global -1, and the global Swing on part 3 all give nothing.
    // The last rows use a part and parameter numbers that do not exist.
    const int cases[][2] = {
        { 9, static_cast<int>(Parameter::DrumEgTime) },
        { 0, static_cast<int>(Parameter::SynthCutoff) },
        { -1, static_cast<int>(Parameter::SynthCutoff) },
        { 3, static_cast<int>(Parameter::Swing) },
        { 9, static_cast<int>(Parameter::SynthUnused18) },
        { 9, static_cast<int>(Parameter::SynthUnused21) },
        { -1, static_cast<int>(Parameter::Fx2Unused) },
        { -1, static_cast<int>(Parameter::Fx3Unused) },
        { 5, static_cast<int>(Parameter::DrumUnused49) },
        { -2, static_cast<int>(Parameter::Swing) },
        { -1, 60 },
        { -1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parameterEffect(c[0], c[1], 100, 0).count, 0) << "part " << c[0] << " parameter " << c[1];
    // Extreme raw values stay in range.
    EXPECT_EQ(parameterEffect(9, static_cast<int>(Parameter::SynthEdit2), -2147483647 - 1, 0).changes[0].intValue, -63);
}

TEST(ParameterNrpnMap, DrumBlocksAndGlobalNumbers)
{
    // Offsets used within a drum's block of 32 numbers, in parameter order: entry i stands for
    // parameter 36 + i. Offsets such as 2 and 12 are gaps.
    const int slots[] = { 1, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20 };
    for (int part = 0; part < 9; ++part)
    {
        // Offset 0 is the sample choice. It needs fourteen bits because sample numbers go up to
        // 207, more than one data byte can hold.
        const NrpnTarget sample = findDrumChannelNrpn(1184 + 32 * part);
        EXPECT_TRUE(sample.found);
        EXPECT_TRUE(sample.fourteenBit);
        EXPECT_EQ(sample.part, part);
        for (int i = 0; i < 14; ++i)
        {
            // For part 2 and i = 3 this is 1184 + 64 + 9 = 1257, which must give parameter 39.
            const NrpnTarget target = findDrumChannelNrpn(1184 + 32 * part + slots[i]);
            ASSERT_TRUE(target.found);
            EXPECT_EQ(static_cast<int>(target.parameter), 36 + i);
            EXPECT_EQ(target.part, part);
            EXPECT_FALSE(target.fourteenBit);
        }
    }
    // NRPN, parameter number, and 1 where the value has fourteen bits. These numbers follow the
    // drum blocks and belong to no part.
    const int globals[][3] = { { 1504, 52, 0 }, { 1505, 58, 0 }, { 1506, 53, 0 }, { 1507, 59, 0 },
                               { 1520, 50, 0 }, { 1521, 51, 0 }, { 1527, 54, 1 }, { 1528, 55, 1 } };
    for (const auto& g : globals)
    {
        const NrpnTarget target = findDrumChannelNrpn(g[0]);
        ASSERT_TRUE(target.found) << g[0];
        EXPECT_EQ(static_cast<int>(target.parameter), g[1]);
        EXPECT_EQ(target.part, -1);
        EXPECT_EQ(target.fourteenBit, g[2] == 1);
    }
    // Edges and gaps: 1183 is just below the first block, 1186 and 1205 are unused offsets in it,
    // and 1472 would be the block of a tenth drum.
    for (int nrpn : { 1183, 1186, 1184 + 21, 1472, 1503, 1508, 1526, 1529, 1025, noNrpn, -1 })
        EXPECT_FALSE(findDrumChannelNrpn(nrpn).found) << nrpn;
    // Synth and drum channels have separate maps, so the first drum number means nothing on a
    // synth channel.
    EXPECT_FALSE(findSynthChannelNrpn(1184).found);
}
} // namespace
} // namespace kiv::midi
