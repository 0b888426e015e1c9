#pragma once

#include "tools/factory/dsp/Constants.h"
#include "tools/factory/dsp/Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kiv::factory
{
// Plucked string by the Karplus-Strong method: a noise burst circulates in a delay line
// tuned to the pitch, losing highs on each pass through a two-point average.
class KarplusString
{
public:
    // `brightness` 0..1 shapes the initial burst (0 soft, 1 bright); `damping` 0..1 sets
    // how much treble each pass loses; `decay` is the loop gain per pass (just under 1).
    KarplusString(double frequency, double brightness, double damping, double decay, std::uint64_t seed)
        : decayGain(decay), damp(damping)
    {
        // One trip round the loop is the line's length, less damping / 2 (the averager mixes
        // in the next, younger frame), plus an all-pass for the fraction left over, kept in
        // 0.1..1.1 where the all-pass is well behaved.
        const double exact = sampleRate / frequency + damping * 0.5;
        double whole = std::floor(exact);
        double frac = exact - whole;
        if (frac < 0.1)
        {
            whole -= 1.0;
            frac += 1.0;
        }
        line.assign(static_cast<std::size_t>(std::max(2.0, whole)), 0.0);
        allpass = (1.0 - frac) / (1.0 + frac);
        Random random(seed);
        double smooth = 0.0;
        for (double& x : line)
        {
            const double r = random.bipolar();
            smooth += (r - smooth) * (0.15 + 0.85 * brightness);
            x = smooth;
        }
        double mean = 0.0;
        for (double x : line)
            mean += x;
        mean /= static_cast<double>(line.size());
        for (double& x : line)
            x -= mean;
    }

    double next()
    {
        const double out = line[position];
        const double following = line[(position + 1) % line.size()];
        const double averaged = (1.0 - damp * 0.5) * out + damp * 0.5 * following;
        const double tuned = allpass * (averaged - allpassState) + allpassInput;
        allpassInput = averaged;
        allpassState = tuned;
        line[position] = tuned * decayGain;
        position = (position + 1) % line.size();
        return out;
    }

private:
    std::vector<double> line;
    std::size_t position = 0;
    double decayGain;
    double damp;
    double allpass = 0.0;
    double allpassInput = 0.0;
    double allpassState = 0.0;
};
} // namespace kiv::factory
