#pragma once

namespace kiv::synth
{
// Two-integrator state-variable filter with trapezoidal integration.
struct StateVariableFilter
{
    double s1 = 0.0;
    double s2 = 0.0;

    // One sample through the filter with g = tan(pi * fc / rate) and damping k. Type 0 low-,
    // 1 high-, 2 band-pass, 3 band-pass added to the input. A state that has gone
    // non-finite (from an absurd input) is cleared and the sample gives 0.
    double process(double input, double g, double k, int type);

    void reset()
    {
        s1 = 0.0;
        s2 = 0.0;
    }
};
} // namespace kiv::synth
