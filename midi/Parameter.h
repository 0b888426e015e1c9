#pragma once

#include <cstdint>

namespace kiv::midi
{
// Sound and global parameters reachable by controller or NRPN. The same numbers are the
// motion parameters of drum parts and the codes of recorded song knob moves, so they are
// stored in projects and must never be renumbered.
enum class Parameter : std::uint8_t
{
    SynthMode = 0,
    SynthEdit1 = 1,
    SynthEdit2 = 2,
    SynthModSpeed = 3,
    SynthModDepth = 4,
    SynthModType = 5,
    SynthModDest = 6,
    SynthModBpmSync = 7,
    SynthCutoff = 8,
    SynthResonance = 9,
    SynthEgIntensity = 10,
    SynthDrive = 11,
    SynthFilter = 12,
    SynthGlide = 13,
    SynthPan = 14,
    SynthEgTime = 15,
    SynthLevel = 16,
    SynthAmpEgDecay = 17,
    SynthUnused18 = 18,
    SynthSend = 19,
    SynthSelect = 20,
    SynthUnused21 = 21,
    Fx1Type = 22,
    Fx1Edit1 = 23,
    Fx1Edit2 = 24,
    Fx1Unused = 25,
    Fx2Type = 26,
    Fx2Edit1 = 27,
    Fx2Edit2 = 28,
    Fx2Unused = 29,
    Fx3Type = 30,
    Fx3Edit1 = 31,
    Fx3Edit2 = 32,
    Fx3Unused = 33,
    FxChain = 34,
    DrumSample = 35,
    DrumPitch = 36,
    DrumLevel = 37,
    DrumPan = 38,
    DrumEgTime = 39,
    DrumAmpEg = 40,
    DrumRoll = 41,
    DrumSend = 42,
    DrumSelect = 43,
    DrumModType = 44,
    DrumModDepth = 45,
    DrumModSpeed = 46,
    DrumModDest = 47,
    DrumModBpmSync = 48,
    DrumUnused49 = 49,
    Swing = 50,
    RollType = 51,
    SynthAccentLevel = 52,
    DrumAccentLevel = 53,
    SynthMutes = 54,
    DrumMutes = 55,
    SynthWave = 56,
    SynthTuneCents = 57,
    SynthAccentMotion = 58,
    DrumAccentMotion = 59,
};

constexpr int parameterCount = 60;

// Which parts a parameter applies to: synth parts 9..13, drum parts 0..8, or the whole
// instrument (part -1).
enum class ParameterGroup : std::uint8_t
{
    None,
    Synth,
    Drum,
    Global,
};

// The group of a parameter number; None outside 0..59.
constexpr ParameterGroup groupOf(int parameter)
{
    if (parameter < 0 || parameter >= parameterCount)
        return ParameterGroup::None;
    if (parameter <= 21 || parameter == 56 || parameter == 57)
        return ParameterGroup::Synth;
    if (parameter >= 35 && parameter <= 49)
        return ParameterGroup::Drum;
    return ParameterGroup::Global;
}

// The group an event's part selects: 0..8 drum, 9..13 synth, -1 and 14 or more global.
constexpr ParameterGroup groupOfPart(int part)
{
    if (part >= 0 && part <= 8)
        return ParameterGroup::Drum;
    if (part >= 9 && part <= 13)
        return ParameterGroup::Synth;
    if (part == -1 || part >= 14)
        return ParameterGroup::Global;
    return ParameterGroup::None;
}
} // namespace kiv::midi
