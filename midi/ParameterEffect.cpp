/*
 * Translates one parameter value into the list of settings it changes, without applying any of
 * them. parameterEffect checks that part and parameter belong to the same group and hands over to
 * synthEffect, drumEffect or globalEffect. These scale or clamp the value and build the result
 * through synthValue or one, or directly where a parameter changes two settings. An empty result,
 * with count 0, means that nothing changes.
 */
#include "midi/ParameterEffect.h"

#include "midi/Normalization.h"

#include <algorithm>
#include <limits>

namespace kiv::midi
{
namespace
{
using synth::Parameter;

// Collects changes for one part in the fixed array of a ParameterEffect. add returns the builder
// so that calls can be chained, and the finished effect is copied out of the public member.
class Builder
{
public:
    explicit Builder(int forPart) : part(forPart) {}

    Builder& add(Setting setting, int intValue, float floatValue = 0.0f, int slot = -1,
                 Parameter synthParameter = Parameter::None)
    {
        // The index is not checked: the array holds two entries, so a builder may take at most two
        // add calls.
        SettingChange& change = effect.changes[static_cast<std::size_t>(effect.count++)];
        change.setting = setting;
        change.part = part;
        change.slot = slot;
        change.synthParameter = synthParameter;
        change.intValue = intValue;
        change.floatValue = floatValue;
        return *this;
    }

    ParameterEffect effect;

private:
    int part;
};

// A synth patch value, held within the range the part's mode allows for it.
ParameterEffect synthValue(int part, Parameter parameter, int value, int mode)
{
    // The bounds depend on the current mode, except for the mode itself, which is looked up with 0
    // so that the old mode has no influence on the range of the new one.
    const synth::ParameterSpec range = synth::bounds(parameter, parameter == Parameter::Mode ? 0 : mode);
    Builder builder(part);
    builder.add(Setting::SynthParameter, std::clamp(value, range.min, range.max), 0.0f, -1, parameter);
    return builder.effect;
}

ParameterEffect one(int part, Setting setting, int intValue, float floatValue = 0.0f, int slot = -1)
{
    Builder builder(part);
    builder.add(setting, intValue, floatValue, slot);
    return builder.effect;
}

float unitLevel(int v)
{
    // 127 gives exactly 1.0, and values outside 0..127 are held at the ends.
    return std::clamp(static_cast<float>(v) / 127.0f, 0.0f, 1.0f);
}

float unitPan(int v)
{
    // 64 is the centre and 127 is fully right. Dividing by 63 makes 1 already fully left, and 0,
    // which would give slightly less than -1, is clamped to the same place.
    return std::clamp((static_cast<float>(v) - 64.0f) / 63.0f, -1.0f, 1.0f);
}

// Value less the centre, without overflowing for any int a caller may pass.
int centred(int v)
{
    // Raising the value to at least the smallest int plus 64 keeps the subtraction from
    // overflowing, which would be undefined behaviour. Ordinary values are unaffected: 0 gives
    // -64, 64 gives 0 and 127 gives 63.
    return std::max(v, std::numeric_limits<int>::min() + 64) - 64;
}

int flag(bool on)
{
    return on ? 1 : 0;
}

// Bipolar parameters go through centred before synthValue clamps them to the mode's range; the
// others are clamped as they come. Unused synth numbers reach the default and change nothing.
ParameterEffect synthEffect(int part, int parameter, int v, int mode)
{
    // midi:: has to be written out here, because the using declaration above makes plain Parameter
    // mean synth::Parameter. The cast cannot wrap, as groupOf has already limited the number to
    // known parameters.
    switch (static_cast<midi::Parameter>(parameter))
    {
    case midi::Parameter::SynthMode: return synthValue(part, Parameter::Mode, v, mode);
    case midi::Parameter::SynthEdit1: return synthValue(part, Parameter::Edit1, v, mode);
    case midi::Parameter::SynthEdit2: return synthValue(part, Parameter::Edit2, centred(v), mode);
    case midi::Parameter::SynthModSpeed: return synthValue(part, Parameter::ModSpeed, v, mode);
    case midi::Parameter::SynthModDepth: return synthValue(part, Parameter::ModDepth, centred(v), mode);
    case midi::Parameter::SynthModType: return synthValue(part, Parameter::ModType, v, mode);
    case midi::Parameter::SynthModDest: return synthValue(part, Parameter::ModDest, v, mode);
    // This switch turns on from 1 upwards, unlike the send switch below, which needs at least 64.
    case midi::Parameter::SynthModBpmSync: return synthValue(part, Parameter::ModBpmSync, flag(v >= 1), mode);
    case midi::Parameter::SynthCutoff: return synthValue(part, Parameter::Cutoff, v, mode);
    case midi::Parameter::SynthResonance: return synthValue(part, Parameter::Resonance, v, mode);
    case midi::Parameter::SynthEgIntensity: return synthValue(part, Parameter::EgIntensity, centred(v), mode);
    case midi::Parameter::SynthDrive: return synthValue(part, Parameter::Drive, v, mode);
    case midi::Parameter::SynthFilter: return synthValue(part, Parameter::Filter, v, mode);
    case midi::Parameter::SynthGlide: return synthValue(part, Parameter::Glide, v, mode);
    case midi::Parameter::SynthPan:
    {
        // Pan is written twice: as a clamped integer in the patch and as a float in the part's mix
        // setting. synthValue has filled entry 0, so entry 1 is free, and count must be raised to
        // 2 for the second change to be seen.
        ParameterEffect effect = synthValue(part, Parameter::Pan, centred(v), mode);
        effect.changes[1] = {Setting::PartPan, part, -1, Parameter::None, 0, unitPan(v)};
        effect.count = 2;
        return effect;
    }
    case midi::Parameter::SynthEgTime: return synthValue(part, Parameter::EgTime, v, mode);
    case midi::Parameter::SynthLevel:
    {
        // As with pan, the patch takes the integer and the mix setting takes the level scaled to
        // 0..1.
        ParameterEffect effect = synthValue(part, Parameter::Level, v, mode);
        effect.changes[1] = {Setting::PartLevel, part, -1, Parameter::None, 0, unitLevel(v)};
        effect.count = 2;
        return effect;
    }
    case midi::Parameter::SynthAmpEgDecay: return synthValue(part, Parameter::AmpEgDecay, flag(v >= 1), mode);
    case midi::Parameter::SynthSend: return one(part, Setting::PartSend, flag(v > 63));
    case midi::Parameter::SynthSelect: return one(part, Setting::PartSelect, std::clamp(v, 0, 2));
    case midi::Parameter::SynthWave: return synthValue(part, Parameter::Wave, v, mode);
    case midi::Parameter::SynthTuneCents:
        // Expects the stored form, cents plus 64: 15 gives -49, 64 gives 0 and 113 gives 49.
        // Values beyond either end are held at -50 or 50.
        return synthValue(part, Parameter::TuneCents, v < 15 ? -50 : v >= 114 ? 50 : centred(v), mode);
    default: return {};
    }
}

// Drum values are clamped to fixed ranges here, since no mode changes them. Pitch, level and pan
// travel in floatValue with intValue left at 0; the other settings use intValue.
ParameterEffect drumEffect(int part, int parameter, int v)
{
    switch (static_cast<midi::Parameter>(parameter))
    {
    // The range starts at 1, matching the stored sample numbers that normalizedValue produces.
    case midi::Parameter::DrumSample: return one(part, Setting::DrumSample, std::clamp(v, 1, 207));
    case midi::Parameter::DrumPitch: return one(part, Setting::DrumPitch, 0, unitLevel(v));
    case midi::Parameter::DrumLevel: return one(part, Setting::DrumLevel, 0, unitLevel(v));
    case midi::Parameter::DrumPan: return one(part, Setting::DrumPan, 0, unitPan(v));
    case midi::Parameter::DrumEgTime: return one(part, Setting::DrumEgTime, std::clamp(v, 0, 127));
    case midi::Parameter::DrumAmpEg: return one(part, Setting::DrumAmpEg, flag(v > 63));
    case midi::Parameter::DrumRoll: return one(part, Setting::PendingRoll, flag(v > 63));
    case midi::Parameter::DrumSend: return one(part, Setting::PartSend, flag(v > 63));
    case midi::Parameter::DrumSelect: return one(part, Setting::PartSelect, std::clamp(v, 0, 2));
    case midi::Parameter::DrumModType: return one(part, Setting::DrumModType, std::clamp(v, 0, 4));
    // Centring maps 0 to -64, so the clamp makes 0 and 1 both give -63 and keeps the range
    // symmetric.
    case midi::Parameter::DrumModDepth: return one(part, Setting::DrumModDepth, std::clamp(centred(v), -63, 63));
    case midi::Parameter::DrumModSpeed: return one(part, Setting::DrumModSpeed, std::clamp(v, 0, 127));
    case midi::Parameter::DrumModDest: return one(part, Setting::DrumModDest, std::clamp(v, 0, 2));
    case midi::Parameter::DrumModBpmSync: return one(part, Setting::DrumModBpmSync, flag(v > 63));
    default: return {};
    }
}

// Effect settings belong to no part, so part stays -1 and slot tells the three effects apart. The
// fourth number of each effect falls to the default and changes nothing.
ParameterEffect effectSlot(int slot, int parameterInSlot, int v)
{
    switch (parameterInSlot)
    {
    case 0: return one(-1, Setting::FxType, std::clamp(v, 0, 15), 0.0f, slot);
    case 1: return one(-1, Setting::FxEdit1, std::clamp(v, 0, 127), 0.0f, slot);
    case 2: return one(-1, Setting::FxEdit2, std::clamp(v, 0, 127), 0.0f, slot);
    default: return {};
    }
}

int rollType(int v)
{
    // Splits 0..127 into three nearly equal zones: 42 gives 2, 43 gives 3 and 86 gives 4.
    return v < 43 ? 2 : v < 86 ? 3 : 4;
}

ParameterEffect globalEffect(int parameter, int v)
{
    if (parameter >= static_cast<int>(midi::Parameter::Fx1Type) && parameter <= static_cast<int>(midi::Parameter::Fx3Unused))
    {
        // The effect parameters are numbered in three runs of four, so the quotient is the slot
        // and the remainder the parameter within it. Fx2Edit1 is 27, index 5, which gives slot 1
        // and parameter 1. Renumbering them would break this.
        const int index = parameter - static_cast<int>(midi::Parameter::Fx1Type);
        return effectSlot(index / 4, index % 4, v);
    }
    switch (static_cast<midi::Parameter>(parameter))
    {
    case midi::Parameter::FxChain:
    {
        Builder builder(-1);
        // Bit 0 is the first chain flag and bit 1 the second, so 2 sets chain23 alone and 3 sets
        // both. Both flags are written each time, so a cleared bit also switches its chain off.
        builder.add(Setting::Chain12, v & 1).add(Setting::Chain23, (v >> 1) & 1);
        return builder.effect;
    }
    case midi::Parameter::Swing: return one(-1, Setting::PendingSwing, swingPercentFromNormalized(v));
    case midi::Parameter::RollType: return one(-1, Setting::PendingRollType, rollType(v));
    case midi::Parameter::SynthAccentLevel: return one(-1, Setting::SynthAccentLevel, std::clamp(v, 0, 127));
    case midi::Parameter::DrumAccentLevel: return one(-1, Setting::DrumAccentLevel, std::clamp(v, 0, 127));
    // Five bits, one for each synth part; higher bits are dropped.
    case midi::Parameter::SynthMutes: return one(-1, Setting::SynthMutes, v & 0x1F);
    // Nine bits, one for each drum part. This needs more than seven bits, so the value has to
    // arrive as a 14-bit one to reach the upper parts.
    case midi::Parameter::DrumMutes: return one(-1, Setting::DrumMutes, v & 0x1FF);
    case midi::Parameter::SynthAccentMotion: return one(-1, Setting::SynthAccentMotion, flag(v > 63));
    case midi::Parameter::DrumAccentMotion: return one(-1, Setting::DrumAccentMotion, flag(v > 63));
    default: return {};
    }
}
} // namespace

ParameterEffect parameterEffect(int part, int parameter, int value, int synthMode)
{
    const ParameterGroup group = groupOfPart(part);
    // A synth parameter sent to drum part 3, for instance, ends here. The helpers below rely on
    // this check and do not test the part again.
    if (group == ParameterGroup::None || group != groupOf(parameter))
        return {};
    switch (group)
    {
    // The mode is clamped first, so synth::bounds is asked only about modes 0..15.
    case ParameterGroup::Synth: return synthEffect(part, parameter, value, std::clamp(synthMode, 0, 15));
    case ParameterGroup::Drum: return drumEffect(part, parameter, value);
    case ParameterGroup::Global: return globalEffect(parameter, value);
    default: return {};
    }
}
} // namespace kiv::midi
