/*
 * Renders sustained string, pad and brass tones from harmonic tables. A variant first shapes a
 * list of harmonic amplitudes, then plays the resulting table through several slightly detuned
 * voices. A per-sample function is handed to the loop builder: its `t` drives the oscillators and
 * slow motion, while `since` drives only the onset. Pitches and modulation come from the same loop
 * timing, because anything that did not repeat over the loop would jump at its seam.
 */
#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/pcm/Ensemble.h"
#include "tools/factory/pcm/HarmonicTable.h"
#include "tools/factory/pcm/LoopBuilder.h"
#include "tools/factory/pcm/Spectra.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
// Counting harmonics from a root raised by 2 percent leaves about 34 cents of room for voices
// tuned sharp; the widest offset used here is 16 cents. The taper comes last so that it acts on
// the final amplitudes.
std::vector<double> sawBelow(const ZoneContext& z, double cutoff, double resonance = 0.0)
{
    std::vector<double> h = sawHarmonics(harmonicsBelow(z.rootHz * 1.02, z.topHz));
    rollOff(h, z.rootHz, cutoff, resonance);
    taperTop(h);
    return h;
}

std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * sampleRate); }

// An ensemble of one table that swells in over `riseSeconds`.
RenderedWave ensembleWave(const ZoneContext& z, const std::vector<double>& harmonics, const std::vector<double>& detune,
                          double riseSeconds, double vibratoCents, std::uint64_t seed)
{
    // The lambda below refers to these locals, so they have to live until the samples are
    // rendered. The lead is 10 ms longer than the rise, leaving a short margin after the swell.
    const HarmonicTable table(harmonics);
    const LoopTiming timing = loopFor(z.rootHz, 1.0);
    const Ensemble ensemble(timing, z.rootHz, detune, 5.0, vibratoCents, seed);
    return sustained(timing, frames(riseSeconds + 0.01),
                     [&](double t, double since) { return ensemble.at(table, t) * rise(since, riseSeconds); });
}

// Brass: the spectrum opens on the attack and settles darker, as a player's lip does.
RenderedWave brass(const ZoneContext& z, double bright, double dark, double attack, std::uint64_t seed)
{
    // At the cutoff the roll-off alone halves a harmonic. A resonance of 1.0 brings it back to
    // full level, and 0.5 brings it to three quarters, so the attack is more peaked as well as
    // brighter.
    const HarmonicTable open(sawBelow(z, bright, 1.0));
    const HarmonicTable settled(sawBelow(z, dark, 0.5));
    const LoopTiming timing = loopFor(z.rootHz, 1.2);
    const Ensemble ensemble(timing, z.rootHz, { -4.0, 0.0, 5.0 }, 5.0, 4.0, seed);
    // The lead scales with the attack: 0.04 s gives 0.16 s, and 0.12 s gives 0.48 s.
    const double lead = attack * 4.0;
    return sustained(timing, frames(lead),
                     [&](double t, double since)
                     {
                         // The two weights add up to one, so this is a crossfade. Both tables are
                         // read through the same ensemble at the same `t`, which keeps their
                         // voices in step.
                         const double blend = settle(since, lead, attack);
                         return (ensemble.at(open, t) * blend + ensemble.at(settled, t) * (1.0 - blend))
                                * rise(since, attack);
                     });
}

// Pad whose brightness swings slowly between two spectra, once per loop.
RenderedWave sweepPad(const ZoneContext& z)
{
    const HarmonicTable dark(sawBelow(z, 700.0));
    const HarmonicTable bright(sawBelow(z, 4500.0, 2.0));
    const LoopTiming timing = loopFor(z.rootHz, 2.4);
    const Ensemble ensemble(timing, z.rootHz, { -9.0, 0.0, 8.0 }, 0.0, 0.0, 41);
    // Taking the loop's own cycle rate brings the blend back to its starting value at the seam.
    const double sweepHz = timing.cycleHz;
    return sustained(timing, frames(0.5),
                     [&](double t, double since)
                     {
                         // Runs from 0 at t = 0, all dark, to 1 half a cycle later, all bright.
                         // The bright table is scaled by 0.7 because its resonance lifts harmonics
                         // near 4500 Hz to 1.5 times their saw level.
                         const double blend = 0.5 - 0.5 * std::cos(twoPi * sweepHz * t);
                         return (ensemble.at(dark, t) * (1.0 - blend) + ensemble.at(bright, t) * blend * 0.7)
                                * rise(since, 0.5);
                     });
}

// Pulse-width-modulated voices: the difference of a saw and its shifted copy.
RenderedWave synthStrings(const ZoneContext& z)
{
    const HarmonicTable saw(sawBelow(z, 4000.0));
    const LoopTiming timing = loopFor(z.rootHz, 1.2);
    // The width rates are tuned to the loop just like the voice pitches further down.
    const double rates[3] = { timing.tuned(0.9), timing.tuned(1.7), timing.tuned(2.5) };
    const double cents[3] = { -7.0, 0.0, 6.0 };
    double hz[3];
    for (int v = 0; v < 3; ++v)
        hz[v] = timing.tuned(z.rootHz * std::exp2(cents[v] / 1200.0));
    return sustained(timing, frames(0.3),
                     [&](double t, double since)
                     {
                         double sum = 0.0;
                         for (int v = 0; v < 3; ++v)
                         {
                             // The width stays between 0.2 and 0.8 of a cycle. At 0 or 1 the two
                             // saws would cancel to silence; at 0.5 the even harmonics cancel, as
                             // in a square wave. Adding `v` radians staggers the three voices so
                             // they do not widen together.
                             const double width = 0.5 + 0.3 * std::sin(twoPi * rates[v] * t + v);
                             const double p = hz[v] * t + 0.31 * v;
                             sum += saw.at(p) - saw.at(p + width);
                         }
                         return sum * 0.3 * rise(since, 0.25);
                     });
}

// A bowed low string: saw through body resonances with a singer-like vibrato.
RenderedWave soloString(const ZoneContext& z)
{
    std::vector<double> h = sawHarmonics(harmonicsBelow(z.rootHz * 1.02, z.topHz));
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        const double f = z.rootHz * static_cast<double>(k + 1);
        double body = 0.3;
        // Distance from each peak is measured in quarter octaves: at the peak the term adds 1.0, a
        // quarter octave away 0.5. The floor of 0.3 keeps harmonics between peaks audible.
        for (double peak : { 290.0, 1000.0, 2600.0 })
        {
            const double x = std::log2(f / peak) * 4.0;
            body += 1.0 / (1.0 + x * x);
        }
        h[k] *= body;
    }
    rollOff(h, z.rootHz, 5000.0);
    taperTop(h);
    return ensembleWave(z, h, { 0.0 }, 0.15, 18.0, 46);
}

std::vector<double> glass(const ZoneContext& z)
{
    // Only harmonics 1, 3, 5 and 8 sound. In a high zone the list may hold fewer than eight
    // entries, and those above the limit are dropped.
    std::vector<double> h(static_cast<std::size_t>(harmonicsBelow(z.rootHz, z.topHz)), 0.0);
    const double levels[] = { 1.0, 0.0, 0.3, 0.0, 0.15, 0.0, 0.0, 0.1 };
    for (std::size_t k = 0; k < h.size() && k < 8; ++k)
        h[k] = levels[k];
    return h;
}
} // namespace

// Variants 0 to 9 follow the order of the names for waves 37 to 46; the default case takes the
// solo string.
RenderedWave renderStringPadWave(int variant, const ZoneContext& z)
{
    switch (variant)
    {
        case 0:
            return ensembleWave(z, sawBelow(z, 3500.0), { -14.0, -7.0, -2.0, 3.0, 8.0, 15.0 }, 0.15, 6.0,
                                37); // string ensemble
        case 1:
            return ensembleWave(z, sawBelow(z, 2000.0), { -12.0, -5.0, 0.0, 6.0, 13.0 }, 0.6, 5.0, 38); // slow strings
        case 2: // warm pad
        {
            std::vector<double> h = sawHarmonics(harmonicsBelow(z.rootHz * 1.02, z.topHz));
            // Built to the same length as the saw so both can be indexed together. Only magnitudes
            // are mixed, whatever sign the triangle series carries.
            const std::vector<double> tri = triangleHarmonics(static_cast<int>(h.size()));
            for (std::size_t k = 0; k < h.size(); ++k)
                h[k] = 0.4 * h[k] + 0.8 * std::fabs(tri[k]);
            rollOff(h, z.rootHz, 1200.0);
            taperTop(h);
            return ensembleWave(z, h, { -10.0, -3.0, 4.0, 11.0 }, 0.4, 0.0, 39);
        }
        case 3: // bright pad
        {
            std::vector<double> h = sawBelow(z, 6000.0);
            // Index 1 is the second harmonic, so odd indices are the even harmonics.
            for (std::size_t k = 1; k < h.size(); k += 2)
                h[k] *= 1.6; // an octave-up saw reinforces the even harmonics
            return ensembleWave(z, h, { -16.0, -8.0, -3.0, 3.0, 8.0, 16.0 }, 0.2, 0.0, 40);
        }
        case 4: return sweepPad(z);
        case 5: return ensembleWave(z, glass(z), { -6.0, -2.0, 2.0, 6.0 }, 0.3, 0.0, 42); // glass pad
        case 6: return brass(z, 5000.0, 1800.0, 0.04, 43); // analogue brass
        case 7: return brass(z, 2500.0, 1100.0, 0.12, 44); // soft brass
        case 8: return synthStrings(z);
        default: return soloString(z);
    }
}
} // namespace kiv::factory
