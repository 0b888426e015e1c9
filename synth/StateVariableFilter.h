#pragma once

#include <cmath>

namespace kiv::synth
{
// Two-integrator state-variable filter with trapezoidal integration.
struct StateVariableFilter
{
    // States this small are inaudible; dropping them keeps the integrators out of denormals.
    static constexpr double denormalFloor = 1e-20;

    double s1 = 0.0;
    double s2 = 0.0;

    // One sample through the filter with g = tan(pi * fc / rate) and damping k. Type 0 low-,
    // 1 high-, 2 band-pass, 3 band-pass added to the input. A state that has gone
    // non-finite (from an absurd input) is cleared and the sample gives 0.
    // Inline so that the per-sample voice and its span loops run the same code.
    double process(double input, double g, double k, int type)
    {
        const double band = (g * (input - s2) + s1) / (1.0 + g * (g + k));
        const double low = s2 + g * band;
        s1 = flushTiny(2.0 * band - s1);
        s2 = flushTiny(2.0 * low - s2);
        if (! std::isfinite(s1) || ! std::isfinite(s2))
        {
            reset();
            return 0.0;
        }

        switch (type)
        {
            case 0: return low;
            case 1: return input - k * band - low;
            case 2: return band;
            case 3: return input + band;
            default: return low;
        }
    }

    void reset()
    {
        s1 = 0.0;
        s2 = 0.0;
    }

private:
    static double flushTiny(double value) { return std::abs(value) < denormalFloor ? 0.0 : value; }
};
} // namespace kiv::synth
