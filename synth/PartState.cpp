/*
 * Converts one part's settings between a flat array, indexed by Parameter, and the Patch a voice
 * plays. The array may hold values outside the current mode's range; they are clamped only in the
 * patch that snapshot() builds.
 */
#include "synth/PartState.h"

#include <algorithm>

namespace kiv::synth
{
void PartState::load(const Patch& patch)
{
    // The order must match Parameter, since get() and snapshot() index by it.
    values = {
        patch.mode,
        patch.wave,
        patch.edit1,
        patch.edit2,
        patch.filter,
        patch.cutoff,
        patch.egIntensity,
        patch.resonance,
        patch.drive,
        patch.egTime,
        patch.ampEgDecay ? 1 : 0,
        patch.glide,
        patch.pan,
        patch.level,
        patch.tuneCents,
        patch.masterTuneCents,
        patch.modType,
        patch.modDest,
        patch.modSpeed,
        patch.modDepth,
        patch.modBpmSync ? 1 : 0,
    };
}

Patch PartState::snapshot() const
{
    Patch patch;
    const int mode = std::clamp(get(Parameter::Mode), 0, 15);
    patch.mode = static_cast<std::uint8_t>(mode);
    patch.wave = isPcmMode(mode) ? 1 : 0;
    patch.edit1 = 0;
    patch.edit2 = 0;
    // Starts at 1 because the mode is already in place for set() to clamp against. An edit1 of 100
    // plays as 15 in mode 2, yet the array keeps 100 for a later mode.
    for (int index = 1; index < parameterCount; ++index)
        set(patch, static_cast<Parameter>(index), values[static_cast<std::size_t>(index)]);
    return patch;
}

std::array<int, parameterCount> PartState::defaultValues()
{
    // The explicit empty list bypasses the member's default initializer, which calls this function
    // and would recurse without end.
    PartState state { {} };
    state.load(Patch {});
    return state.values;
}

int clampForPart(const PartState& state, Parameter parameter, int value)
{
    if (! isValid(parameter))
        return value;
    const int mode = std::clamp(state.get(Parameter::Mode), 0, 15);
    const ParameterSpec range = bounds(parameter, mode);
    return std::clamp(value, range.min, range.max);
}
} // namespace kiv::synth
