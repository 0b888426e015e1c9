#pragma once

#include "tools/factory/dsp/Constants.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace kiv::factory
{
// A rendered drum sound in double precision, before levelling and conversion to 16 bits.
struct StereoSound
{
    std::vector<double> left;
    std::vector<double> right;

    explicit StereoSound(double seconds = 0.0)
        : left(static_cast<std::size_t>(std::ceil(seconds * sampleRate)), 0.0), right(left.size(), 0.0)
    {
    }

    std::size_t frames() const { return left.size(); }

    // Adds a mono value at a position between the speakers: -1 left, 0 centre, +1 right
    // (constant power).
    void add(std::size_t frame, double value, double pan = 0.0)
    {
        if (frame >= left.size())
            return;
        const double angle = (pan + 1.0) * 0.25 * 3.14159265358979;
        left[frame] += value * std::cos(angle) * 1.41421356237;
        right[frame] += value * std::sin(angle) * 1.41421356237;
    }

    void addStereo(std::size_t frame, double l, double r)
    {
        if (frame >= left.size())
            return;
        left[frame] += l;
        right[frame] += r;
    }

    // Mixes another sound in, starting at `offset` frames, scaled by `gain`.
    void mix(const StereoSound& other, std::size_t offset, double gain)
    {
        for (std::size_t i = 0; i < other.frames() && i + offset < frames(); ++i)
        {
            left[i + offset] += other.left[i] * gain;
            right[i + offset] += other.right[i] * gain;
        }
    }
};

inline double timeOf(std::size_t frame) { return static_cast<double>(frame) / sampleRate; }
} // namespace kiv::factory
