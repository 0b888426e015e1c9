#pragma once

#include "tools/factory/pcm/HarmonicTable.h"
#include "tools/factory/pcm/LoopTiming.h"

#include <cstdint>
#include <vector>

namespace kiv::factory
{
// Several copies of one table, detuned by whole cycles per loop, with their own start
// phases and a gentle shared vibrato: strings, pads and choirs.
class Ensemble
{
public:
    // `detuneCents` gives each voice's offset; `vibratoHz` and `vibratoCents` (0 for none)
    // are snapped to the loop.
    Ensemble(const LoopTiming& timing, double rootHz, const std::vector<double>& detuneCents, double vibratoHz,
             double vibratoCents, std::uint64_t seed);

    // The voices' sum at t seconds from loop start, normalised by the voice count.
    double at(const HarmonicTable& table, double t) const;

private:
    struct Voice
    {
        double hz;
        double start;
        double vibratoDepth; // in cycles of phase
        double vibratoPhase;
    };
    std::vector<Voice> voices;
    double vibratoHz;
};
} // namespace kiv::factory
