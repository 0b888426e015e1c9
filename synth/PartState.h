#pragma once

#include "synth/Parameter.h"
#include "synth/Patch.h"

#include <array>

namespace kiv::synth
{
// The 21 values of one synth part as the user last set them, in Parameter order. A mode
// change leaves the other values alone; snapshot() re-clamps them against the mode.
struct PartState
{
    std::array<int, parameterCount> values = defaultValues();

    // Copies the 21 patch fields into the values.
    void load(const Patch& patch);

    // Builds the patch a voice plays: the mode first, then every other value through set().
    Patch snapshot() const;

    int get(Parameter parameter) const { return values[static_cast<std::size_t>(parameter)]; }

    static std::array<int, parameterCount> defaultValues();
};

// The value the entry for a parameter should hold after an edit: a mode is clamped to 0..15,
// any other parameter into its range for the part's stored mode. An invalid parameter
// returns the value unchanged; the caller rejects it.
int clampForPart(const PartState& state, Parameter parameter, int value);
} // namespace kiv::synth
