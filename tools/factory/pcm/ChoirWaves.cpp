/*
 * Renders sung-vowel waves for one key zone, each an attack followed by a seamless loop. A saw
 * spectrum is shaped by formants into a one-cycle table, which an Ensemble reads with several
 * detuned voices; looped breath noise is then added, or three vowel tables are crossfaded. The
 * loop timing is chosen before the ensemble, because pitches, vibrato, breath length and morph
 * speed must all repeat exactly over it.
 */
#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/dsp/Formants.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/pcm/Ensemble.h"
#include "tools/factory/pcm/HarmonicTable.h"
#include "tools/factory/pcm/LoopBuilder.h"
#include "tools/factory/pcm/Spectra.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
constexpr Vowel hum { { 260.0, 2000.0, 2800.0 }, { 1.0, 0.05, 0.02 } };

// Low zones sing with men's formants, high zones with women's.
double formantScale(const ZoneContext& z)
{
    // Runs from 1.0 in zone 0 to 1.2 in the last zone; zone 2 of 5 gets 1.1. A single zone takes
    // that midpoint, which also avoids dividing by zero.
    return z.zoneCount > 1 ? 1.0 + 0.2 * z.zoneIndex / (z.zoneCount - 1) : 1.1;
}

// Harmonics are counted against a root 2% sharp because voices go above it: 12 cents of detune
// plus 12 of vibrato is a factor of about 1.014.
HarmonicTable vowelTable(const ZoneContext& z, const Vowel& vowel)
{
    // The glottal source falls off faster than a saw above a few kHz.
    std::vector<double> h = sawHarmonics(harmonicsBelow(z.rootHz * 1.02, z.topHz));
    rollOff(h, z.rootHz, 3000.0);
    shapeVowel(h, z.rootHz, vowel, formantScale(z));
    taperTop(h);
    return HarmonicTable(h);
}

// Breath: noise through the same vowel, filtered around the loop so it joins seamlessly.
std::vector<double> breathLoop(const ZoneContext& z, const Vowel& vowel, std::size_t frames, std::uint64_t seed)
{
    WhiteNoise noise(seed);
    std::vector<double> white(frames);
    for (double& x : white)
        x = noise.next();
    Vowel scaled = vowel;
    for (double& f : scaled.frequencies)
        f *= formantScale(z);
    // The lambda holds this filter by reference, so its state carries from one pass over the loop
    // to the next.
    FormantFilter filter(scaled, 6.0);
    return cyclicFilter(white, [&](double x, std::size_t) { return filter.process(x); });
}

RenderedWave choir(const ZoneContext& z, const Vowel& vowel, double breath, int voices, std::uint64_t seed)
{
    const HarmonicTable table = vowelTable(z, vowel);
    const LoopTiming timing = loopFor(z.rootHz, 1.0);
    std::vector<double> detune;
    detune.reserve(static_cast<std::size_t>(std::max(voices, 0)));
    // Spreads the voices evenly over 24 cents: four voices get -12, -4, 4 and 12. The max keeps a
    // single voice from dividing by zero.
    for (int v = 0; v < voices; ++v)
        detune.push_back(-12.0 + 24.0 * v / std::max(1, voices - 1));
    const Ensemble ensemble(timing, z.rootHz, detune, 5.2, 12.0, seed);
    const std::vector<double> air = breathLoop(z, vowel, timing.frames, seed + 1);
    // Must outlast the 0.22 s rise below, so the gain has settled at 1 when the loop begins.
    const std::size_t lead = static_cast<std::size_t>(0.25 * sampleRate);
    return sustained(timing, lead,
                     [&](double t, double since)
                     {
                         const auto n = static_cast<long>(timing.frames);
                         auto i = static_cast<long>(std::lround(t * sampleRate)) % n;
                         // t is negative during the lead and % keeps the sign: with n = 1000,
                         // frame -250 becomes 750, the breath that leads into the loop start.
                         if (i < 0)
                             i += n;
                         return (ensemble.at(table, t) + breath * air[static_cast<std::size_t>(i)]) * rise(since, 0.22);
                     });
}

// A vowel that moves from "ah" through "oh" to "ee" and back, once per loop.
RenderedWave vowelMorph(const ZoneContext& z)
{
    const HarmonicTable a = vowelTable(z, vowelA), o = vowelTable(z, vowelO), e = vowelTable(z, vowelI);
    const LoopTiming timing = loopFor(z.rootHz, 2.4);
    const Ensemble ensemble(timing, z.rootHz, { -6.0, 0.0, 6.0 }, 5.0, 10.0, 52);
    const double cycle = timing.cycleHz;
    return sustained(timing, static_cast<std::size_t>(0.1 * sampleRate),
                     [&](double t, double since)
                     {
                         const double phase = twoPi * cycle * t;
                         // The weights peak at 0, 1/3 and 2/3 of the loop. Cosines 120 degrees
                         // apart cancel, so their sum stays at 1.5; at phase 0 they are 1, 0.25
                         // and 0.25, or 2/3, 1/6 and 1/6 after the division.
                         const double wa = 0.5 + 0.5 * std::cos(phase);
                         const double wo = 0.5 + 0.5 * std::cos(phase - twoPi / 3.0);
                         const double we = 0.5 + 0.5 * std::cos(phase + twoPi / 3.0);
                         const double sum = wa + wo + we;
                         return (ensemble.at(a, t) * wa + ensemble.at(o, t) * wo + ensemble.at(e, t) * we) / sum
                                * rise(since, 0.08);
                     });
}
} // namespace

RenderedWave renderChoirWave(int variant, const ZoneContext& z)
{
    switch (variant)
    {
        case 0: return choir(z, vowelA, 0.03, 5, 47);
        case 1: return choir(z, vowelU, 0.02, 5, 48);
        case 2: return choir(z, vowelE, 0.03, 5, 49);
        case 3: return choir(z, vowelO, 0.03, 5, 50);
        case 4: return choir(z, hum, 0.01, 4, 51);
        case 5: return vowelMorph(z);
        default: return choir(z, vowelA, 0.15, 3, 53); // breathy
    }
}
} // namespace kiv::factory
