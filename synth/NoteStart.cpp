#include "synth/NoteStart.h"

#include <algorithm>
#include <cmath>

namespace kiv::synth
{
// Rounding is to nearest with ties to even, as everywhere a panel value is converted.
int accentedLevel(int level, int accentLevel)
{
    const int base = std::clamp(level, 0, 127);
    const int accent = std::clamp(accentLevel, 0, 127);
    const double lift = std::nearbyint(accent * (127.0 - base) / 127.0);
    return std::clamp(base + static_cast<int>(lift), 0, 127);
}

int noteForPitchKnob(double pitch)
{
    const double knob = std::isfinite(pitch) ? std::clamp(pitch, 0.0, 1.0) : 0.0;
    return static_cast<int>(std::nearbyint(36.0 * knob)) + 36;
}
} // namespace kiv::synth
