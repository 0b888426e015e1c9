#pragma once

#include <cstdint>

namespace kiv::seq
{

// What the host reports about its transport for one audio block.
struct Transport
{
    bool hasPosition = false; // the host supplies transport information for this block
    bool isPlaying = false;
    double positionQuarters = 0.0;
    double bpm = 0.0; // 0 or less when unknown
    bool isLooping = false;
    double loopStartQuarters = 0.0;
    double loopEndQuarters = 0.0;
    // The host's sample clock, when it reports one: hosts round their musical
    // position to a tick grid, but their sample position advances exactly.
    bool hasSamplePosition = false;
    std::int64_t samplePosition = 0;
};

} // namespace kiv::seq
