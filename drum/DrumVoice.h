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
    std::int64_t age = 0; // output samples played since the hit
    // Running sums, kept by modulated voices only: a plain voice works them out
    // from its age (drum/PlainVoice.h).
    double position = 0.0; // frames into the sample
    double elapsed = 0.0; // seconds since the hit
    double increment = 0.0; // sample frames per output sample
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

    // Worked out at the start for a voice without modulation depth.
    std::int64_t lastFrameAge = 0; // from here on it reads the last frame as it is
    std::int64_t endAge = 0; // the first age on which it has ended
    double envelopeStep = 0.0; // the fall of the envelope per sample, when not held
    float gainLeft = 0.0f; // level times the pan law's gains
    float gainRight = 0.0f;
};
} // namespace kiv::drum
