#pragma once

#include <algorithm>
#include <cmath>

namespace kiv::dsp
{

// Audio input samples are limited to +-32 (+30 dBFS) before anything hears them.
// No real signal comes near it, not even a hot floating-point bus with overs, and
// below it every gain after the input (level 2, effects, tube, master) stays far
// from the float range, so a runaway host buffer cannot overflow a sum.
inline constexpr float kAudioInputBound = 32.0f;

// The input sample as the instrument takes it: a non-finite one is silence, a
// finite one is limited to the bound.
inline float boundedInput(float x)
{
    return std::isfinite(x) ? std::clamp(x, -kAudioInputBound, kAudioInputBound) : 0.0f;
}

} // namespace kiv::dsp
