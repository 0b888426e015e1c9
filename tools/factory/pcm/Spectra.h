#pragma once

#include "tools/factory/dsp/Formants.h"

#include <cmath>
#include <vector>

namespace kiv::factory
{
// Multiplies harmonic k of `fundamentalHz` by a two-pole-like roll-off above `cutoffHz`,
// with an optional resonant bump at the cutoff.
inline void rollOff(std::vector<double>& h, double fundamentalHz, double cutoffHz, double resonance = 0.0)
{
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        const double r = fundamentalHz * static_cast<double>(k + 1) / cutoffHz;
        const double bump = resonance * std::exp(-std::pow(std::log2(r) * 3.0, 2.0));
        h[k] *= (1.0 + bump) / (1.0 + r * r);
    }
}

// Shapes harmonic amplitudes with the resonances of a vowel, the formants scaled by
// `formantScale` (about 1.0 for low voices, 1.2 for high ones).
inline void shapeVowel(std::vector<double>& h, double fundamentalHz, const Vowel& vowel, double formantScale)
{
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        const double f = fundamentalHz * static_cast<double>(k + 1);
        double gain = 0.02;
        for (std::size_t i = 0; i < 3; ++i)
        {
            const double centre = vowel.frequencies[i] * formantScale;
            const double width = 60.0 + 0.06 * centre;
            const double x = (f - centre) / width;
            gain += vowel.gains[i] / (1.0 + x * x);
        }
        h[k] *= gain;
    }
}
} // namespace kiv::factory
