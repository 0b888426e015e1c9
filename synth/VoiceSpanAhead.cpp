#include "synth/VoiceSpan.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The passes a span loop makes ahead of its filter: what depends neither on the
// oscillator nor on the filter, worked out for a stretch of samples at a time.
namespace kiv::synth
{
void VoiceSpan::movedCutoffs(const double* phases, int shape, double depth, int cutoff, double* moved, int n)
{
    const auto apply = [&](auto shapeOf)
    {
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        {
            const double m = shapeOf(phases[i]);
            // An offset below 127 in size: truncating to int is std::trunc, and the sum in
            // ints is the sum in doubles the per-sample path clamps.
            const int offset = static_cast<int>(m * depth * 2.0);
            const int cut = std::clamp(cutoff + offset, 0, 127);
            moved[i] = m != 0.0 ? static_cast<double>(cut) : std::numeric_limits<double>::quiet_NaN();
        }
    };
    switch (shape)
    {
        case 0: apply([](double p) { return 2.0 * p - 1.0; }); break;
        case 1: apply([](double p) { return p < 0.5 ? 1.0 : -1.0; }); break;
        default: apply([](double p) { return 1.0 - 4.0 * std::abs(p - 0.5); }); break;
    }
}

int VoiceSpan::soundingSamples(const Voice& v, const State& s, int n, double* env)
{
    const Voice::Derived& d = v.derived;
    const bool decay = v.patch.ampEgDecay;
    // A held note without the decaying envelope keeps its amplitude.
    if (! decay && v.gate)
        return s.amp < Voice::silenceThreshold ? 0 : n;
    double amp = s.amp;
    double time = s.time;
    for (int i = 0; i < n; ++i)
    {
        if (decay)
        {
            env[i] = std::exp(-time / d.tau);
            amp = env[i];
        }
        else if (! v.gate)
            amp *= d.releaseFactor;
        if (amp < Voice::silenceThreshold)
            return i;
        time += d.dt;
    }
    return n;
}
} // namespace kiv::synth
