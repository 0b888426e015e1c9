#pragma once

#include "midi/Parameter.h"
#include "synth/Parameter.h"

#include <array>
#include <cstdint>

namespace kiv::midi
{
// The settings a MIDI parameter can change. Part-scoped settings use SettingChange::part,
// effect settings use SettingChange::slot (0..2).
enum class Setting : std::uint8_t
{
    None,
    SynthParameter, // the part's synth PartState entry `synthParameter` = intValue
    PartPan, // the part's `pan` setting = floatValue (-1..1)
    PartLevel, // the part's `level` setting = floatValue (0..1)
    PartSend, // the part's `send` = intValue != 0
    PartSelect, // the part's `select` = intValue (0..2)
    FxType, // `fxType`[slot] = intValue (0..15)
    FxEdit1, // `fxEdit1`[slot] = intValue (0..127)
    FxEdit2, // `fxEdit2`[slot] = intValue (0..127)
    Chain12, // `chain12` = intValue != 0
    Chain23, // `chain23` = intValue != 0
    DrumSample, // the part's `sample` = intValue (1..207)
    DrumPitch, // the part's `pitch` = floatValue (0..1)
    DrumLevel, // the part's `level` = floatValue (0..1)
    DrumPan, // the part's `pan` = floatValue (-1..1)
    DrumEgTime, // `drumEgTime` = intValue (0..127)
    DrumAmpEg, // `drumAmpEg` = intValue != 0
    PendingRoll, // `pendingRoll`[part] = intValue != 0, for the sample worker
    DrumModType, // `drumModType` = intValue (0..4)
    DrumModDepth, // `drumModDepth` = intValue (-63..63)
    DrumModSpeed, // `drumModSpeed` = intValue (0..127)
    DrumModDest, // `drumModDest` = intValue (0..2)
    DrumModBpmSync, // `drumModBpmSync` = intValue != 0
    PendingSwing, // `pendingSwing` = intValue (50..75 %), for the sample worker
    PendingRollType, // `pendingRollType` = intValue (2..4), for the sample worker
    SynthAccentLevel, // `synthAccentLevel` = intValue (0..127)
    DrumAccentLevel, // `drumAccentLevel` = intValue (0..127)
    SynthMutes, // `mute` of S1..S5 = bits 0..4 of intValue
    DrumMutes, // `mute` of parts 0..8 = bits 0..8 of intValue
    SynthAccentMotion, // `synthAccentMotion` = intValue != 0
    DrumAccentMotion, // `drumAccentMotion` = intValue != 0
};

struct SettingChange
{
    Setting setting = Setting::None;
    int part = -1;
    int slot = -1;
    synth::Parameter synthParameter = synth::Parameter::None;
    int intValue = 0;
    float floatValue = 0.0f;
};

// Everything one parameter value changes: at most two settings (a synth pan or level writes
// both the patch and the part's mix setting; the chain parameter sets both chain flags).
struct ParameterEffect
{
    std::array<SettingChange, 2> changes {};
    int count = 0;
};

// What a (normalised or raw) value of a parameter does to the given part. The part decides
// the group (0..8 drum, 9..13 synth, -1 or 14 and above global); a parameter of another
// group, an unknown parameter or a recognised but unused one changes nothing.
// synthMode is the part's stored synth mode, which bounds wave, edit1 and edit2.
ParameterEffect parameterEffect(int part, int parameter, int value, int synthMode);
} // namespace kiv::midi
