/*
 * Renders bass notes for one zone in two ways. The synthesizer basses describe the sound as a
 * function of two times and pass it to sustained with the loop timing and the lead length: t
 * drives the oscillator phase, since drives the attack and the filter or index movement. The
 * fingered and slapped basses are plucked strings with added contact noise, and fill in only the
 * samples. The variant number picks the recipe, and the harmonic count n keeps the spectra within
 * the zone.
 */
#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/pcm/Ensemble.h"
#include "tools/factory/pcm/HarmonicTable.h"
#include "tools/factory/pcm/LoopBuilder.h"
#include "tools/factory/pcm/Spectra.h"
#include "tools/factory/pcm/ToneShapes.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * sampleRate); }

// Takes the levels by value, so filteredBass can derive both its spectra from the same raw one.
std::vector<double> filtered(std::vector<double> h, double fundamentalHz, double cutoff, double resonance)
{
    rollOff(h, fundamentalHz, cutoff, resonance);
    taperTop(h);
    return h;
}

// An analogue bass note: the filter opens on the attack and closes onto the held tone.
RenderedWave filteredBass(const ZoneContext& z, const std::vector<double>& raw, double open, double closed,
                          double resonance, double filterTime)
{
    // No filter runs per sample. The open and closed positions are two fixed spectra, and the note
    // crossfades from bright to dark as b falls.
    const HarmonicTable bright(filtered(raw, z.rootHz, open, resonance));
    const HarmonicTable dark(filtered(raw, z.rootHz, closed, resonance));
    const LoopTiming timing = loopFor(z.rootHz, 0.2);
    const double hz = timing.tuned(z.rootHz);
    // The lead scales with the filter time, so a slower filter gets more room to close: 0.08 gives
    // 0.32 s, 0.12 gives 0.48 s.
    const double lead = filterTime * 4.0;
    return sustained(timing, frames(lead),
                     [&](double t, double since)
                     {
                         const double b = settle(since, lead, filterTime);
                         // Both tables are read at one phase, so their shared harmonics add in
                         // step during the crossfade.
                         const double p = hz * t;
                         return (bright.at(p) * b + dark.at(p) * (1.0 - b)) * rise(since, 0.003);
                     });
}

// FM bass: the index starts high for a bright bite and settles to a round tone.
RenderedWave fmBass(const ZoneContext& z)
{
    const LoopTiming timing = loopFor(z.rootHz, 0.2);
    const double hz = timing.tuned(z.rootHz);
    // FM sidebands reach roughly index + 1 modulator steps above the carrier, so this is the
    // largest index that stays under topHz. With hz 100 and topHz 400 it is 2, which caps high at
    // 2 and leaves low at 0.8. At 0 a plain sine remains.
    const double room = std::max(0.0, (z.topHz - hz) / hz - 1.0);
    const double high = std::min(4.0, room), low = std::min(0.8, room);
    const double lead = 0.4;
    return sustained(timing, frames(lead),
                     [&](double t, double since)
                     {
                         const double index = low + (high - low) * settle(since, lead, 0.07);
                         // The modulator runs at the carrier's own frequency, so the sidebands
                         // land on harmonics and the tone repeats with each cycle.
                         const double m = std::sin(twoPi * hz * t);
                         return std::sin(twoPi * hz * t + index * m) * rise(since, 0.002);
                     });
}

// Two saws a few cents apart: the slow beating of a detuned bass.
RenderedWave detunedBass(const ZoneContext& z)
{
    const HarmonicTable saw(filtered(sawHarmonics(harmonicsBelow(z.rootHz * 1.02, z.topHz)), z.rootHz, 900.0, 0.5));
    // A longer loop than the 0.2 of the other basses, because the beat is slow: voices 18 cents
    // apart at 55 Hz beat only about 0.6 times a second.
    const LoopTiming timing = loopFor(z.rootHz, 1.0);
    const Ensemble pair(timing, z.rootHz, { -9.0, 9.0 }, 0.0, 0.0, 69);
    return sustained(timing, frames(0.01),
                     [&](double t, double since) { return pair.at(saw, t) * rise(since, 0.005); });
}

std::vector<double> plucked(const ZoneContext& z, double brightness, double damping, double decay, double thump,
                            std::uint64_t seed)
{
    std::vector<double> s = pluckedString(z.rootHz, brightness, damping, decayAt(z.rootHz, decay), 1.8, z.topHz, seed);
    // The next seed gives the noise a different sequence from the one handed to the string.
    WhiteNoise noise(seed + 1);
    // thump is a switch at 0.5, not a level. Above it the contact noise is a bright 10 ms click,
    // otherwise a dull 30 ms one, and both are mixed at 0.25.
    OnePole tone(thump > 0.5 ? 2500.0 : 400.0);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] +=
            0.25 * tone.lowpass(noise.next()) * decay60(static_cast<double>(i) / sampleRate, thump > 0.5 ? 0.01 : 0.03);
    return s;
}
} // namespace

RenderedWave renderBassWave(int variant, const ZoneContext& z)
{
    const int n = harmonicsBelow(z.rootHz, z.topHz);
    switch (variant)
    {
        case 0: // sub: a sine with a trace of second harmonic for small speakers
        {
            std::vector<double> h = { 1.0, 0.12 };
            // The second harmonic is dropped where it would reach the zone's top frequency.
            if (z.rootHz * 2.0 >= z.topHz)
                h.resize(1);
            const HarmonicTable table(h);
            const LoopTiming timing = loopFor(z.rootHz, 0.2);
            const double hz = timing.tuned(z.rootHz);
            return sustained(timing, frames(0.01),
                             [&](double t, double since) { return table.at(hz * t) * rise(since, 0.005); });
        }
        case 1: return filteredBass(z, sawHarmonics(n), 3000.0, 500.0, 1.5, 0.08);
        case 2: return filteredBass(z, squareHarmonics(n), 2000.0, 450.0, 1.0, 0.1);
        case 3:
        {
            RenderedWave w;
            w.samples = plucked(z, 0.3, 0.8, 2.5, 0.0, 71);
            return w;
        } // fingered
        case 4:
        {
            RenderedWave w;
            w.samples = plucked(z, 1.0, 0.2, 1.5, 1.0, 72);
            return w;
        } // slapped
        case 5: return fmBass(z);
        case 6: return filteredBass(z, sawHarmonics(n), 2500.0, 350.0, 6.0, 0.12); // acid: a resonant squelch
        // Number 7 and any number without a case end up here.
        default: return detunedBass(z);
    }
}
} // namespace kiv::factory
