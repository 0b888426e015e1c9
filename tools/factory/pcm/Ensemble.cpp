/*
 * Sets up detuned, randomly phased voices once, then sums them from a harmonic table at any time
 * t. Voice and vibrato rates are snapped to whole cycles per loop, so the sum repeats with the
 * loop.
 */
#include "tools/factory/pcm/Ensemble.h"

#include "tools/factory/dsp/Constants.h"
#include "tools/factory/dsp/Random.h"

#include <cmath>

namespace kiv::factory
{
Ensemble::Ensemble(const LoopTiming& timing, double rootHz, const std::vector<double>& detuneCents, double vibrato,
                   double vibratoCents, std::uint64_t seed)
    : vibratoHz(vibrato > 0.0 ? timing.tuned(vibrato) : 0.0)
{
    Random random(seed);
    for (double cents : detuneCents)
    {
        Voice v;
        v.hz = timing.tuned(rootHz * std::exp2(cents / 1200.0));
        v.start = random.uniform();
        // Frequency swing of f * (2^(c/1200) - 1) as phase modulation: swing / (2 pi fv).
        const double swing = v.hz * (std::exp2(vibratoCents / 1200.0) - 1.0);
        // tuned() never returns less than one cycle per loop, so a zero vibrato bypasses it and is
        // caught here before the division.
        v.vibratoDepth = vibratoHz > 0.0 ? swing / (twoPi * vibratoHz) : 0.0;
        v.vibratoPhase = random.uniform();
        voices.push_back(v);
    }
}

double Ensemble::at(const HarmonicTable& table, double t) const
{
    double sum = 0.0;
    for (const Voice& v : voices)
    {
        const double wobble = v.vibratoDepth * std::sin(twoPi * (vibratoHz * t + v.vibratoPhase));
        sum += table.at(v.start + v.hz * t + wobble);
    }
    // Voices with unrelated phases add in power, hence the square root: five voices are divided by
    // about 2.24.
    return sum / std::sqrt(static_cast<double>(voices.size()));
}
} // namespace kiv::factory
