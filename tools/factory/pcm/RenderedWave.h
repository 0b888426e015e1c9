#pragma once

#include <cstdint>
#include <vector>

namespace kiv::factory
{
// A mono wave for one key zone; the loop is [loopStart, loopEnd), none when equal.
struct RenderedWave
{
    std::vector<double> samples;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;

    bool looped() const { return loopStart < loopEnd; }
};

// What a wave family needs to know about the zone it renders.
struct ZoneContext
{
    int rootKey;
    double rootHz;
    // Highest partial allowed at the root, so the zone's top key stays below Nyquist.
    double topHz;
    int zoneIndex;
    int zoneCount;
};
} // namespace kiv::factory
