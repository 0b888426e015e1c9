#pragma once

namespace kiv::drum
{
// One part's output for one sample.
struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;
};
} // namespace kiv::drum
