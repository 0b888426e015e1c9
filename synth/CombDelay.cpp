/*
 * Runs a feedback comb one sample at a time: it reads the ring buffer a whole number of samples
 * behind the write position, mixes in the excitation and stores the limited sum there.
 */
#include "synth/CombDelay.h"

#include <algorithm>
#include <cmath>

namespace kiv::synth
{
double CombDelay::process(double excitation, double combFrequency, double q, double sampleRate)
{
    const double samples = sampleRate / std::max(combFrequency, 20.0);
    // The comparison sends a NaN or oversized quotient to the longest delay before any cast to
    // int; 48000 / 440 = 109.09 gives 109.
    int delay = samples < static_cast<double>(length - 1) ? static_cast<int>(samples) : length - 1;
    if (delay < 3)
        delay = 2;

    const double delayed = line[static_cast<std::size_t>((write - delay + length) % length)];
    const double output = q * delayed + excitation;
    float stored = static_cast<float>(std::clamp(0.92 * q * delayed + excitation, -4.0, 4.0));
    // A decaying loop would otherwise settle into denormal floats; NaN never enters the loop.
    if (! (std::abs(stored) >= 1e-30f))
        stored = 0.0f;
    line[static_cast<std::size_t>(write)] = stored;
    write = (write + 1) % length;
    return output;
}
} // namespace kiv::synth
