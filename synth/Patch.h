#pragma once

#include <cstdint>

namespace kiv::synth
{
// Oscillator modes of a synth part, in panel order.
enum class Mode : std::uint8_t
{
    DualOscillator = 0,
    GroupSubMix = 1,
    Chord = 2,
    Unison = 3,
    RingModulation = 4,
    HardSync = 5,
    PhaseModulation = 6,
    SineFm = 7,
    Shaper = 8,
    TripleOscillator = 9,
    CombResonator = 10,
    Formant = 11,
    Noise = 12,
    PcmComb = 13,
    PcmFolder = 14,
    InputComb = 15,
};

constexpr int modeCount = 16;

// True for the two modes that play a wave of the PCM bank.
constexpr bool isPcmMode(int mode)
{
    return mode == static_cast<int>(Mode::PcmComb) || mode == static_cast<int>(Mode::PcmFolder);
}

// The decoded sound of one synth part, as a voice plays it. Default values are those of a
// fresh part.
struct Patch
{
    std::uint8_t mode = 0;
    int wave = 0;
    int edit1 = 0;
    int edit2 = 0;
    std::uint8_t filter = 0;
    int cutoff = 127;
    int egIntensity = 0;
    int resonance = 0;
    int drive = 0;
    int egTime = 64;
    bool ampEgDecay = false;
    int glide = 0;
    int pan = 0;
    int level = 127;
    int tuneCents = 0;
    int masterTuneCents = 0;
    std::uint8_t modType = 2;
    std::uint8_t modDest = 0;
    int modSpeed = 0;
    int modDepth = 0;
    bool modBpmSync = false;

    bool operator==(const Patch&) const = default;
};
} // namespace kiv::synth
