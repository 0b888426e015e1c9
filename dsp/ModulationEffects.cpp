// Modulation effects: phaser, ring modulator and pitch shifter.
#include "dsp/EffectProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp
{

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Crossfade weight of a pitch-shifter tap: zero where the tap jumps back, one midway.
float tapWeight(float phase) { return 1.0f - std::fabs(2.0f * phase - 1.0f); }

float fractionOf(float x) { return x - std::floor(x); }

} // namespace

Stereo EffectProcessor::processPhaser(Stereo in, std::uint8_t b1, float e1, float e2)
{
    const float c = std::clamp(0.02f + 0.85f * (0.5f + 0.5f * std::sin(lfoPhase)), 0.01f, 0.95f);
    phaserState.left += c * (in.left - phaserState.left);
    phaserState.right += c * (in.right - phaserState.right);
    if (b1 != 0)
        lfoPhase += static_cast<float>(kTwoPi * (0.03 + 8.0 * e1 * e1) / sampleRate);
    return { in.left + e2 * (in.left - 2.0f * phaserState.left),
             in.right + e2 * (in.right - 2.0f * phaserState.right) };
}

Stereo EffectProcessor::processRingModulator(Stereo in, float e1, float e2)
{
    const float carrier = std::sin(lfoPhase);
    lfoPhase += static_cast<float>(kTwoPi * (5.0 + 6000.0 * e1 * e1) / sampleRate);
    const float dry = 1.0f - e2;
    return { dry * in.left + e2 * carrier * in.left, dry * in.right + e2 * carrier * in.right };
}

// Two taps sweep across a window of W frames at the speed that plays the input back
// at ratio q; each fades in and out with a triangle, so the jumps back are silent.
Stereo EffectProcessor::processPitchShifter(Stereo in, std::uint8_t b1, float e2)
{
    const double cents = b1 >= 65 ? (b1 - 64) * 2400.0 / 63.0 : -(64 - b1) * 2400.0 / 64.0;
    const double q = std::exp2(cents / 1200.0);
    const double window = 0.055 * sampleRate;
    const bool up = q > 1.0;

    const float p1 = fractionOf(lfoPhase);
    const float p2 = fractionOf(p1 + 0.5f);
    // Shifting up the delay shrinks as the phase rises, shifting down it grows.
    const auto tapDelay = [&](float p) { return 1.0 + window * (up ? 1.0 - p : static_cast<double>(p)); };
    const Stereo h1 = readDelay(tapDelay(p1));
    const Stereo h2 = readDelay(tapDelay(p2));
    const float w1 = tapWeight(p1);
    const float w2 = tapWeight(p2);

    const float mono = (in.left + in.right) * 0.5f;
    writeDelay({ mono, mono });

    lfoPhase = p1 + static_cast<float>(std::fabs(q - 1.0) / window);
    if (lfoPhase >= 1.0f)
        lfoPhase -= 1.0f;

    const float dry = 1.0f - e2;
    return { dry * in.left + e2 * (w1 * h1.left + w2 * h2.left),
             dry * in.right + e2 * (w1 * h1.right + w2 * h2.right) };
}

} // namespace kiv::dsp
