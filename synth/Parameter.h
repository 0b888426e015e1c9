#pragma once

#include <array>
#include <span>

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

// How a value reads for a musician (a host's automation lane and generic editor).
enum class ParameterDisplay
{
    Integer, // the integer itself
    Pan, // left, centre or right of centre
    OnOff, // a switch, 0 off
    Named // one name per value, from the bottom of the range up
};

struct ParameterSpec
{
    const char* name;
    int min;
    int max;
    ParameterDisplay display = ParameterDisplay::Integer;
    std::span<const char* const> valueNames {}; // Named: max - min + 1 names
};

// Name, default range and display of every parameter, indexed by Parameter. The names are
// the keys under which a saved project stores the values. Wave, edit1 and edit2 mean
// something different in every mode, so they show as plain integers.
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
