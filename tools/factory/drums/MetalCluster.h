#pragma once

#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Random.h"

#include <array>

namespace kiv::factory
{
// Six square waves at inharmonic frequencies: the metallic source of analogue hats and
// cymbals. Their start phases are drawn from the seed so two clusters never line up.
class MetalCluster
{
public:
    MetalCluster(double tune, std::uint64_t seed)
    {
        static constexpr std::array<double, 6> base = { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };
        Random random(seed);
        for (std::size_t i = 0; i < base.size(); ++i)
        {
            frequencies[i] = base[i] * tune;
            phases[i].reset(random.uniform());
        }
    }

    double next()
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < frequencies.size(); ++i)
            sum += rawSquareAt(phases[i].advance(frequencies[i]));
        return sum / 6.0;
    }

    // Ring-modulated pairs: denser, more clangorous spectrum for cymbals.
    double nextRing()
    {
        double s[6];
        for (std::size_t i = 0; i < frequencies.size(); ++i)
            s[i] = rawSquareAt(phases[i].advance(frequencies[i]));
        return (s[0] * s[3] + s[1] * s[4] + s[2] * s[5]) / 3.0;
    }

private:
    std::array<double, 6> frequencies {};
    std::array<Phase, 6> phases {};
};
} // namespace kiv::factory
