#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace kiv::synth
{
// The comb resonator's delay line: 8192 samples kept inside the voice.
struct CombDelay
{
    static constexpr int length = 8192;

    std::array<float, length> line {};
    int write = 0;

    // Delay in samples of a comb tuned to combFrequency, 2..length - 1.
    static int delayFor(double combFrequency, double sampleRate)
    {
        const double samples = sampleRate / std::max(combFrequency, 20.0);
        const int delay = samples < static_cast<double>(length - 1) ? static_cast<int>(samples) : length - 1;
        return delay < 3 ? 2 : delay;
    }

    // One sample of excitation through a comb tuned to combFrequency with feedback q (0..1).
    // What is fed back is limited to -4..4, so the loop can never run away.
    double process(double excitation, double combFrequency, double q, double sampleRate)
    {
        return processDelayed(excitation, delayFor(combFrequency, sampleRate), q);
    }

    // The same with the delay worked out beforehand (by delayFor), for a span of samples
    // at one pitch. Inline so that both forms run the same code.
    double processDelayed(double excitation, int delay, double q)
    {
        const double delayed = line[static_cast<std::size_t>((write - delay + length) % length)];
        const double output = q * delayed + excitation;
        float stored = static_cast<float>(std::clamp(0.92 * q * delayed + excitation, -4.0, 4.0));
        // A decaying loop would otherwise settle into denormal floats; NaN never enters the loop.
        if (! (std::abs(stored) >= 1e-30f))
            stored = 0.0f;
        line[static_cast<std::size_t>(write)] = stored;
        write = (write + 1) % length;
        return output;
    }

    void clear() { line.fill(0.0f); }
};
} // namespace kiv::synth
