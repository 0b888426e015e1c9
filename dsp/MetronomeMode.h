#pragma once

#include <cstdint>

namespace kiv::dsp
{

// When the metronome clicks, and where.
enum class MetronomeMode : std::uint8_t
{
    Off = 0, // never
    Rec0 = 1, // while counting in or recording; no count-in
    Rec1 = 2, // as Rec0, with one bar of count-in
    Rec2 = 3, // as Rec0, with two bars of count-in
    On = 4, // always, on the main output
    OnIndividual = 5, // always, on the individual output instead of the main one
};

constexpr int kMetronomeModes = 6;

constexpr int clampMetronomeMode(int mode)
{
    return mode < 0 ? 0 : (mode >= kMetronomeModes ? kMetronomeModes - 1 : mode);
}

// Bars of count-in a recording start waits for in this mode.
constexpr int countInBars(int mode)
{
    return mode == int(MetronomeMode::Rec1) ? 1 : (mode == int(MetronomeMode::Rec2) ? 2 : 0);
}

// Panel text of a mode; out-of-range modes are clamped first.
const char* metronomeModeName(int mode);

} // namespace kiv::dsp
