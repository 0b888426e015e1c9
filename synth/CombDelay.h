#pragma once

#include <array>

namespace kiv::synth
{
// The comb resonator's delay line: 8192 samples kept inside the voice.
struct CombDelay
{
    static constexpr int length = 8192;

    std::array<float, length> line {};
    int write = 0;

    // One sample of excitation through a comb tuned to combFrequency with feedback q (0..1).
    // What is fed back is limited to -4..4, so the loop can never run away.
    double process(double excitation, double combFrequency, double q, double sampleRate);

    void clear() { line.fill(0.0f); }
};
} // namespace kiv::synth
