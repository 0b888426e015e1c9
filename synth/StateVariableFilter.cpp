/*
 * Filters one sample at a time, with s1 and s2 carrying the integrators from call to call and each
 * output type formed from the same band and low values.
 */
#include "synth/StateVariableFilter.h"

#include <cmath>

namespace kiv::synth
{
namespace
{
// States this small are inaudible; dropping them keeps the integrators out of denormals.
constexpr double denormalFloor = 1e-20;

double flushTiny(double value) { return std::abs(value) < denormalFloor ? 0.0 : value; }
} // namespace

double StateVariableFilter::process(double input, double g, double k, int type)
{
    // Solves the feedback loop in closed form, so band already reflects this sample's low without
    // a delay.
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
} // namespace kiv::synth
