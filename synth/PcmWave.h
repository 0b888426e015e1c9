#pragma once

#include <cstdint>

namespace kiv::synth
{
// A playable view of one PCM zone: mono float frames owned by the PCM bank, which keeps
// them unchanged while any voice may read them.
struct PcmWave
{
    const float* data = nullptr;
    std::uint32_t frameCount = 0;
    double sampleRate = 44100.0;
    // MIDI note at which the wave plays at its recorded pitch.
    int rootKey = 60;
    // Frame indices, end exclusive; a loop exists when loopStart < loopEnd.
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
};
} // namespace kiv::synth
