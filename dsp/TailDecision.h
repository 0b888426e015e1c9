#pragma once

#include "dsp/EffectSettings.h"

#include <cstdint>

namespace kiv::dsp
{
struct TailRequest
{
    EffectSettings effect1;
    EffectSettings effect2;
    EffectSettings effect3;
    bool chain12 = false;
    bool chain23 = false;
    double tempo = 120.0; // 20..300
    double extraSeconds = 0.0; // the voices' own decay
    bool useFixed = false;
    double fixedSeconds = 0.0;
    double maxSeconds = 120.0; // above 0, at most 3600
    double thresholdDb = -60.0; // -120..-20: where repeats count as silent
};

struct TailDecision
{
    static constexpr std::uint8_t accepted = 0;
    static constexpr std::uint8_t invalid = 1;
    static constexpr std::uint8_t tooLong = 2;

    std::uint8_t status = invalid;
    double seconds = 0.0; // the tail to use; 0 unless accepted
    double automaticSeconds = 0.0; // the computed tail; 0 for an invalid request
};

// How long to render after a song ends: the effects' chained tails plus the
// voices' decay (at least 2 s), or a fixed length, refused above maxSeconds.
TailDecision decideTailLength(const TailRequest& request);
} // namespace kiv::dsp
