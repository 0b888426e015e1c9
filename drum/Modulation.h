#pragma once

#include "drum/DrumVoice.h"

#include <cmath>

namespace kiv::drum
{
namespace modtype
{
inline constexpr int saw = 0;
inline constexpr int square = 1;
inline constexpr int triangle = 2;
inline constexpr int sampleAndHold = 3;
inline constexpr int envelope = 4;
} // namespace modtype

namespace moddest
{
inline constexpr int pitch = 0;
inline constexpr int level = 1;
inline constexpr int pan = 2;
} // namespace moddest

// The voice's modulation value for this sample, depth applied: -1..1, 0 without depth.
// Inline: it runs once per voice and sample.
inline double modulationValue(const DrumVoice& voice) noexcept
{
    if (voice.modDepth == 0)
        return 0.0;
    const double phase = voice.modPhase;
    double w = 0.0;
    switch (voice.modType)
    {
        case modtype::saw: w = 2.0 * phase - 1.0; break;
        case modtype::square: w = phase < 0.5 ? 1.0 : -1.0; break;
        case modtype::triangle: w = 1.0 - 4.0 * std::abs(phase - 0.5); break;
        case modtype::sampleAndHold: w = voice.modHold; break;
        case modtype::envelope: w = std::exp(-5.0 * voice.elapsed / voice.egTime); break;
        default: break;
    }
    return voice.modDepth / 63.0 * w;
}

// Modulation rate factor for a voice: Hz when free-running (0.1 Hz at speed 0 to 20 Hz at
// 127); when tempo-synced, Hz per beat-per-minute (a 32-beat cycle at 0 to 1/16 beat at 127).
double modulationRateFactor(int modSpeed, bool bpmSync) noexcept;
} // namespace kiv::drum
