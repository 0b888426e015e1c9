#pragma once

namespace kiv::seq
{

// What the host reports about its transport for one audio block.
struct Transport
{
    bool hasPosition = false;   // the host supplies transport information for this block
    bool isPlaying = false;
    double positionQuarters = 0.0;
    double bpm = 0.0;           // 0 or less when unknown
    bool isLooping = false;
    double loopStartQuarters = 0.0;
    double loopEndQuarters = 0.0;
};

} // namespace kiv::seq
