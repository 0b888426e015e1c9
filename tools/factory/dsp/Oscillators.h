#pragma once

#include "tools/factory/dsp/Constants.h"

#include <cmath>

namespace kiv::factory
{
// Phase in cycles, 0..1; frequency may change every sample (pitch envelopes, FM).
class Phase
{
public:
    Phase() = default;
    explicit Phase(double start) : value(start) { }

    // Returns the current phase, then moves on by one sample at the given frequency.
    double advance(double frequency)
    {
        const double current = value;
        value += frequency / sampleRate;
        value -= std::floor(value);
        return current;
    }

    double get() const { return value; }
    void reset(double start = 0.0) { value = start; }

private:
    double value = 0.0;
};

inline double sineAt(double phase) { return std::sin(twoPi * phase); }

inline double triangleAt(double phase) { return 1.0 - 4.0 * std::fabs(phase - std::floor(phase + 0.5)); }

// Residual that removes most of the aliasing of a step at phase 0 (polyBLEP).
inline double polyBlep(double t, double dt)
{
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Band-limited saw, -1..1, for the given phase and per-sample phase increment.
inline double sawAt(double phase, double increment) { return 2.0 * phase - 1.0 - polyBlep(phase, increment); }

// Band-limited pulse with the given duty cycle (0.5 is a square).
inline double pulseAt(double phase, double increment, double width)
{
    double shifted = phase + 1.0 - width;
    shifted -= std::floor(shifted);
    double value = phase < width ? 1.0 : -1.0;
    value += polyBlep(phase, increment);
    value -= polyBlep(shifted, increment);
    return value;
}

// Plain square with no band-limiting: the metallic grit of hats and cowbells comes
// partly from its aliasing, which is what the classic circuits sound like.
inline double rawSquareAt(double phase) { return phase < 0.5 ? 1.0 : -1.0; }
} // namespace kiv::factory
