#pragma once

#include "dsp/EffectProcessor.h"
#include "dsp/Stereo.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace kiv::dsp::test
{

inline EffectProcessor preparedUnit(double rate)
{
    EffectProcessor unit;
    unit.prepare(rate);
    return unit;
}

// Runs one channel-identical signal through a unit and returns the left output.
inline std::vector<float> runMono(EffectProcessor& unit, const std::vector<float>& input, const EffectSettings& fx,
                                  double tempo = 120.0)
{
    std::vector<float> out;
    out.reserve(input.size());
    for (float x : input)
        out.push_back(unit.process({ x, x }, fx, tempo).left);
    return out;
}

inline std::vector<float> sine(double hz, double rate, std::size_t frames, float amplitude = 0.5f)
{
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

// Magnitude of one frequency in a signal (single-bin DFT).
inline double magnitudeAt(const std::vector<float>& s, std::size_t from, double hz, double rate)
{
    double re = 0.0;
    double im = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    for (std::size_t i = from; i < s.size(); ++i)
    {
        re += s[i] * std::cos(w * static_cast<double>(i));
        im += s[i] * std::sin(w * static_cast<double>(i));
    }
    return std::hypot(re, im) / static_cast<double>(s.size() - from);
}

// Frequency of the strongest component between lo and hi Hz: a coarse scan, then a fine one.
inline double dominantFrequency(const std::vector<float>& s, std::size_t from, double rate, double lo, double hi)
{
    auto best = [&](double a, double b, double step)
    {
        double bestHz = a;
        double bestMag = -1.0;
        for (double hz = a; hz <= b; hz += step)
        {
            const double m = magnitudeAt(s, from, hz, rate);
            if (m > bestMag)
            {
                bestMag = m;
                bestHz = hz;
            }
        }
        return bestHz;
    };
    const double coarse = best(lo, hi, 10.0);
    return best(coarse - 10.0, coarse + 10.0, 0.5);
}

} // namespace kiv::dsp::test
