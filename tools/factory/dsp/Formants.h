/*
 * Feeds one input to three band-pass filters side by side and adds their weighted outputs, which
 * gives the sound the spectral peaks of a vowel. The filters carry state from sample to sample, so
 * each voice or channel needs its own FormantFilter.
 */
#pragma once

#include "tools/factory/dsp/Filters.h"

#include <array>

namespace kiv::factory
{
// Three band-pass resonances at the formants of a sung vowel.
struct Vowel
{
    std::array<double, 3> frequencies;
    std::array<double, 3> gains;
};

constexpr Vowel vowelA { { 800.0, 1150.0, 2900.0 }, { 1.0, 0.5, 0.25 } };
constexpr Vowel vowelO { { 450.0, 800.0, 2830.0 }, { 1.0, 0.35, 0.1 } };
constexpr Vowel vowelU { { 325.0, 700.0, 2530.0 }, { 1.0, 0.2, 0.06 } };
constexpr Vowel vowelE { { 400.0, 1700.0, 2600.0 }, { 1.0, 0.3, 0.2 } };
constexpr Vowel vowelI { { 290.0, 1870.0, 2800.0 }, { 1.0, 0.18, 0.12 } };

class FormantFilter
{
public:
    // The three bands share one q, so their width in hertz grows with frequency.
    explicit FormantFilter(const Vowel& vowel, double q = 8.0) : gains(vowel.gains)
    {
        for (std::size_t i = 0; i < 3; ++i)
            bands[i].setBandpass(vowel.frequencies[i], q);
    }

    double process(double x)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < 3; ++i)
            sum += gains[i] * bands[i].process(x);
        return sum;
    }

private:
    std::array<Biquad, 3> bands;
    std::array<double, 3> gains;
};
} // namespace kiv::factory
