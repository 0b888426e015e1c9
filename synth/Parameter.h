#pragma once

#include <array>

namespace kiv::synth
{
struct Patch;

// The 21 sound parameters of a synth part, in storage order; None is never valid.
enum class Parameter : int
{
    Mode = 0,
    Wave,
    Edit1,
    Edit2,
    Filter,
    Cutoff,
    EgIntensity,
    Resonance,
    Drive,
    EgTime,
    AmpEgDecay,
    Glide,
    Pan,
    Level,
    TuneCents,
    MasterTuneCents,
    ModType,
    ModDest,
    ModSpeed,
    ModDepth,
    ModBpmSync,
    None,
};

constexpr int parameterCount = 21;

constexpr bool isValid(Parameter parameter)
{
    const int index = static_cast<int>(parameter);
    return index >= 0 && index < parameterCount;
}

struct ParameterSpec
{
    const char* name;
    int min;
    int max;
};

// Name and default range of every parameter, indexed by Parameter. The names are the keys
// under which a saved project stores the values.
extern const std::array<ParameterSpec, parameterCount> parameterSpecs;

// The range of a parameter in the given mode (clamped to 0..15): wave, edit1 and edit2
// depend on the mode, every other parameter keeps its default range. An invalid parameter
// gives an empty name and the range 0..0.
ParameterSpec bounds(Parameter parameter, int mode);

// Stores a value into the patch, clamped into the range in force for the patch's mode.
// Setting the mode re-clamps wave, edit1 and edit2 into the new mode's ranges.
// An invalid parameter changes nothing.
void set(Patch& patch, Parameter parameter, int value);
} // namespace kiv::synth
