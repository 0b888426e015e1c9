#pragma once

#include <algorithm>
#include <cmath>

namespace kiv::factory
{
// Exponential decay that reaches -60 dB after `seconds`.
inline double decay60(double t, double seconds) { return std::exp(-6.907755 * t / std::max(seconds, 1e-6)); }

// Exponential approach: starts at `from`, settles at `to` with time constant `tau`.
inline double glide(double t, double from, double to, double tau)
{
    return to + (from - to) * std::exp(-t / std::max(tau, 1e-6));
}

// Raised-cosine rise over `attack` seconds, then a -60 dB decay over `decay` seconds.
inline double attackDecay(double t, double attack, double decay)
{
    if (t < attack)
        return 0.5 - 0.5 * std::cos(3.14159265358979 * t / attack);
    return decay60(t - attack, decay);
}

// Level held for `hold` seconds, then decaying to -60 dB over `decay` seconds: the
// body of a long bass drum or a gated sound.
inline double holdDecay(double t, double hold, double decay) { return t < hold ? 1.0 : decay60(t - hold, decay); }

// Smooth 0..1 ramp between t0 and t1.
inline double ramp(double t, double t0, double t1)
{
    if (t <= t0)
        return 0.0;
    if (t >= t1)
        return 1.0;
    const double x = (t - t0) / (t1 - t0);
    return x * x * (3.0 - 2.0 * x);
}
} // namespace kiv::factory
