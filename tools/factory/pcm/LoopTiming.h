#pragma once

#include "tools/factory/dsp/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kiv::factory
{
// A loop length holding a whole number of cycles of the root. Every frequency in a looped
// wave is snapped to a multiple of `cycleHz` (one cycle per loop), so the loop's last
// frame runs seamlessly into its first; the root lands within a fraction of a cent.
struct LoopTiming
{
    std::size_t frames;
    double cycleHz;

    double tuned(double hz) const { return std::max(1.0, std::round(hz / cycleHz)) * cycleHz; }
};

inline LoopTiming loopFor(double rootHz, double seconds)
{
    const double cycles = std::max(1.0, std::round(seconds * rootHz));
    const auto frames = static_cast<std::size_t>(std::round(cycles * sampleRate / rootHz));
    return { frames, sampleRate / static_cast<double>(frames) };
}
} // namespace kiv::factory
