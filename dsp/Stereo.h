#pragma once

namespace kiv::dsp
{
// One stereo frame: the unit of every per-sample audio hand-off between engines.
struct Stereo
{
    float left = 0.0f;
    float right = 0.0f;
};
} // namespace kiv::dsp
