/*
 * Turns an edit amount into octaves along three curves, each clamping out-of-range input first.
 */
#include "synth/Waveforms.h"

#include <algorithm>
#include <cstdlib>

namespace kiv::synth
{
double signedInterval(int edit2)
{
    const int magnitude = std::abs(std::clamp(edit2, -127, 127));
    // Steps are 1/47 octave up to 47, then 1/16: 59 gives 1.75.
    const double octaves = magnitude <= 47 ? magnitude / 47.0 : 1.0 + (magnitude - 47) * 0.0625;
    return edit2 < 0 ? -octaves : octaves;
}

// Negative edits give 0.
double upwardInterval(int edit2) { return std::clamp(edit2, 0, 127) / 31.75; }

double wideInterval(int edit2) { return 7.0 * std::clamp(edit2 / 127.0, 0.0, 1.0); }
} // namespace kiv::synth
