// Dynamics effects: compressor, distortion and decimator.
#include "dsp/EffectProcessor.h"

#include <algorithm>
#include <cmath>

namespace kiv::dsp
{

namespace
{

// v rounded, half away from zero, to a grid of `levels` steps per unit.
float quantised(float v, float levels)
{
    const float scaled = v * levels;
    // The offset is the largest float below 0.5. With 0.5 itself, a scaled value of 0.49999997
    // would sum to 1 and round up; here it stays at 0, while 0.5 still reaches 1.
    const float offset = std::copysign(0.49999997f, scaled);
    return std::trunc(scaled + offset) / levels;
}

} // namespace

Stereo EffectProcessor::processCompressor(Stereo in, float e1, float e2)
{
    // The louder channel drives one shared envelope, so both sides get the same gain and the
    // stereo balance holds.
    const float peak = std::max(std::fabs(in.left), std::fabs(in.right));
    if (peak > envelope)
    {
        const auto a = static_cast<float>(std::exp(-1.0 / ((0.001 + 0.15 * e2) * sampleRate)));
        envelope = a * envelope + (1.0f - a) * peak;
    }
    else
    {
        envelope = 0.9995f * envelope + 0.0005f * peak;
        // The slow release would otherwise crawl through denormals in silence.
        if (envelope < 1.0e-20f)
            envelope = 0.0f;
    }
    const float threshold = 0.7f - 0.65f * e1;
    // With e1 = 1 the threshold is 0.05: an envelope of 0.5 gives 0.1^0.65, about 0.22, which the
    // makeup factor of 2.5 brings to 0.56.
    const float gain = envelope > threshold ? std::pow(threshold / envelope, 0.65f) : 1.0f;
    const float scale = gain * (1.0f + 1.5f * e1);
    return { in.left * scale, in.right * scale };
}

Stereo EffectProcessor::processDistortion(Stereo in, float e1, float e2)
{
    const float mono = (in.left + in.right) * 0.5f;
    const float out = 1.5f * e2 * std::tanh(mono * (1.0f + 32.0f * e1 * e1));
    return { out, out };
}

Stereo EffectProcessor::processDecimator(Stereo in, float e1, float e2)
{
    const int hold = static_cast<int>(64.0f * e1 * e1);
    // A frame is captured every hold + 1 calls: e1 = 1 gives a hold of 64, so each capture is
    // heard 65 times.
    if (crushCounter >= hold)
    {
        crushCounter = 0;
        const float levels = std::exp2(16.0f - 12.0f * e2);
        crushHeld = { quantised(in.left, levels), quantised(in.right, levels) };
    }
    else
    {
        ++crushCounter;
    }
    return crushHeld;
}

} // namespace kiv::dsp
