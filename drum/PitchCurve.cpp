/*
 * Turns pitch and envelope settings into semitones and seconds, clamping first so that
 * out-of-range input takes the end value.
 */
#include "drum/PitchCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kiv::drum
{
double pitchSemitones(int pitch) noexcept
{
    const int clamped = std::clamp(pitch, -63, 63);
    const int a = std::abs(clamped);
    // The three slopes meet without a jump: 6 gives 1 semitone, 39 gives 12 and 63 gives 24.
    double s;
    if (a <= 6)
        s = a / 6.0;
    else if (a <= 39)
        s = 1.0 + (a - 6) * 11.0 / 33.0;
    else
        s = 12.0 + (a - 39) * 12.0 / 24.0;
    return clamped < 0 ? -s : s;
}

double envelopeSeconds(int egTime) noexcept
{
    const double shortest = 0.003;
    const double longest = 8.0;
    return shortest * std::pow(longest / shortest, std::clamp(egTime, 0, 127) / 127.0);
}
} // namespace kiv::drum
