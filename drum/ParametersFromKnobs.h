#pragma once

#include "drum/Parameters.h"

namespace kiv::drum
{
// Builds a hit's Parameters from a part's panel settings: pitch knob 0..1 (centre 0.5),
// level knob 0..1, pan knob -1..1, the rest as the part holds them. Knobs are clamped to
// their ranges and rounded to nearest, ties to even; mod type and target are clamped.
// The hit is never a roll; the caller decides that.
Parameters parametersFromKnobs(int sample, double pitchKnob, int egTime, bool ampEg, double levelKnob, double panKnob,
                               bool accentEnabled, int modType, int modDest, int modSpeed, int modDepth,
                               bool modBpmSync) noexcept;
} // namespace kiv::drum
