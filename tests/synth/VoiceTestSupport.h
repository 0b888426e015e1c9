#pragma once

#include "dsp/Stereo.h"
#include "synth/Patch.h"
#include "synth/Voice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kiv::synth::test
{
inline std::vector<dsp::Stereo> renderFor(Voice& voice, int samples, float input = 0.0f)
{
    std::vector<dsp::Stereo> out(static_cast<std::size_t>(samples));
    for (auto& frame : out)
        frame = voice.render(input);
    return out;
}

inline std::vector<float> leftOf(const std::vector<dsp::Stereo>& frames)
{
    std::vector<float> left;
    left.reserve(frames.size());
    for (const auto& frame : frames)
        left.push_back(frame.left);
    return left;
}

// Fundamental estimated from sign changes; exact enough for a clean periodic wave over a
// window of many cycles, up to just below half the sample rate.
inline double measureFrequency(const std::vector<float>& signal, double sampleRate)
{
    int crossings = 0;
    for (std::size_t i = 1; i < signal.size(); ++i)
        if ((signal[i - 1] < 0.0f) != (signal[i] < 0.0f))
            ++crossings;
    return crossings * 0.5 * sampleRate / static_cast<double>(signal.size());
}

inline float peak(const std::vector<float>& signal, std::size_t from, std::size_t to)
{
    float result = 0.0f;
    for (std::size_t i = from; i < std::min(to, signal.size()); ++i)
        result = std::max(result, std::abs(signal[i]));
    return result;
}

// A plain sine at the note's pitch: mode 0, sine shape, both oscillators in unison, open
// filter.
inline Patch sinePatch()
{
    Patch patch;
    patch.mode = 0;
    patch.wave = 3;
    patch.edit1 = 0;
    patch.edit2 = 0;
    patch.cutoff = 127;
    return patch;
}
} // namespace kiv::synth::test
