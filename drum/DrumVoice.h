#pragma once

#include "drum/Sample.h"

#include <cstdint>

namespace kiv::drum
{
// One sounding hit of the engine's shared pool.
struct DrumVoice
{
    const Sample* sample = nullptr; // null: the voice is free
    int part = 0;
    double position = 0.0; // frames into the sample
    double increment = 0.0; // sample frames per output sample
    double elapsed = 0.0; // seconds since the hit
    double egTime = 0.0; // seconds
    double modPhase = 0.0; // 0..1
    double modHold = 0.0; // sample-and-hold value
    float level = 0.0f;
    float pan = 0.0f; // -1..1
    std::uint8_t modType = 0;
    std::uint8_t modDest = 0;
    int modDepth = 0;
    int modSpeed = 0;
    bool modBpmSync = false;
    bool ampEg = true;

    // Worked out once at the start so the per-sample loop stays cheap.
    float panLeft = 0.0f; // cos of the pan angle without modulation
    float panRight = 0.0f; // sin of the pan angle without modulation
    double rateFactor = 0.0; // Hz, or Hz per beat-per-minute when modBpmSync
};
} // namespace kiv::drum
