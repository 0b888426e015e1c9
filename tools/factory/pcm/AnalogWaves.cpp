/*
 * Renders steady synthesizer waves for one zone as a seamless loop. A recipe of harmonic levels,
 * usually sized by harmonicsBelow from the zone's root and top frequencies, becomes a
 * HarmonicTable, which is then read over the frames that loopFor chose. Fixed spectra share
 * staticLoop, while supersaw and pwm fill their own loops because their sound moves. Every
 * frequency used in a loop goes through timing.tuned first, and leadIntoLoop makes the final
 * RenderedWave. Random seeds are constants, so a wave comes out the same on each run.
 */
#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/dsp/Random.h"
#include "tools/factory/pcm/HarmonicTable.h"
#include "tools/factory/pcm/LoopBuilder.h"
#include "tools/factory/pcm/LoopTiming.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
std::vector<double> staticLoop(const HarmonicTable& table, double fundamentalHz, const LoopTiming& timing)
{
    // The timing must have been made for this same fundamental. Phase is computed from the frame
    // index, not accumulated, so rounding errors do not build up along the loop.
    const double f = timing.tuned(fundamentalHz);
    std::vector<double> loop(timing.frames);
    for (std::size_t i = 0; i < loop.size(); ++i)
        loop[i] = table.at(f * static_cast<double>(i) / sampleRate);
    return loop;
}

// Short loops suffice for a wave that never changes: a few thousand frames.
RenderedWave staticWave(const std::vector<double>& harmonics, double fundamentalHz)
{
    // Copied because taperTop changes the levels in place.
    std::vector<double> h = harmonics;
    taperTop(h);
    const HarmonicTable table(h);
    const LoopTiming timing = loopFor(fundamentalHz, 0.1);
    return leadIntoLoop(staticLoop(table, fundamentalHz, timing), 256, 0.004);
}

RenderedWave supersaw(const ZoneContext& zone)
{
    // Counting harmonics for a root 2% sharp leaves room for the highest voice, which lies 0.11
    // semitone or about 0.6% above the root.
    std::vector<double> h = sawHarmonics(harmonicsBelow(zone.rootHz * 1.02, zone.topHz));
    taperTop(h);
    const HarmonicTable table(h);
    const LoopTiming timing = loopFor(zone.rootHz, 1.0);
    static constexpr double detune[7] = { 0.0, -0.11, 0.11, -0.06, 0.06, -0.02, 0.02 }; // semitones
    static constexpr double level[7] = { 1.0, 0.6, 0.6, 0.7, 0.7, 0.8, 0.8 };
    Random random(11);
    std::vector<double> loop(timing.frames, 0.0);
    for (int v = 0; v < 7; ++v)
    {
        // Each voice is tuned separately: the sum repeats without a jump only if every voice
        // completes whole cycles in the loop.
        const double f = timing.tuned(zone.rootHz * std::exp2(detune[v] / 12.0));
        // Scattered start phases keep the seven saw edges from piling up on the first frame.
        const double start = random.uniform();
        // The levels add up to 5.2, so after the division by 4 the sum stays within 1.3 times the
        // table's peak.
        for (std::size_t i = 0; i < loop.size(); ++i)
            loop[i] += level[v] * table.at(start + f * static_cast<double>(i) / sampleRate) / 4.0;
    }
    return leadIntoLoop(loop, 512, 0.005);
}

// A pulse as the difference of two saws whose offset (the width) swings slowly.
RenderedWave pwm(const ZoneContext& zone)
{
    std::vector<double> h = sawHarmonics(harmonicsBelow(zone.rootHz, zone.topHz));
    taperTop(h);
    const HarmonicTable table(h);
    const LoopTiming timing = loopFor(zone.rootHz, 1.0);
    const double f = timing.tuned(zone.rootHz);
    // The width sweep has to close with the loop as well, or the timbre would jump at the seam.
    const double lfo = timing.tuned(1.5);
    std::vector<double> loop(timing.frames);
    for (std::size_t i = 0; i < loop.size(); ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        // Swings between 0.12 and 0.88. At 0 or 1 the two saws would coincide and cancel to
        // silence.
        const double width = 0.5 + 0.38 * std::sin(twoPi * lfo * t);
        const double p = f * t;
        loop[i] = 0.5 * (table.at(p) - table.at(p + width));
    }
    return leadIntoLoop(loop, 512, 0.004);
}

std::vector<double> formantSaw(const ZoneContext& zone)
{
    std::vector<double> h = sawHarmonics(harmonicsBelow(zone.rootHz, zone.topHz));
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        // A resonant bump at 1.8 kHz, like a saw through a sweeping sync oscillator.
        const double f = zone.rootHz * static_cast<double>(k + 1);
        const double x = std::log2(f / 1800.0);
        // The boost is 7 times at 1.8 kHz, about 1.8 times half an octave away and almost nothing
        // a full octave away. It is fixed in hertz, so it falls on different harmonics in
        // different zones.
        h[k] *= 1.0 + 6.0 * std::exp(-x * x * 8.0);
    }
    return h;
}

// Sub square an octave down, the saw, and a saw an octave up, as one table on the sub.
std::vector<double> octaveStack(const ZoneContext& zone)
{
    const double sub = zone.rootHz / 2.0;
    const int count = harmonicsBelow(sub, zone.topHz);
    std::vector<double> h(static_cast<std::size_t>(count), 0.0);
    for (int n = 1; n <= count; ++n)
    {
        // Index n counts harmonics of the sub, so n = 2 is the root and n = 4 the octave above. At
        // n = 4 the saw adds 1/2 and the upper saw 0.5, giving 1.0.
        auto& a = h[static_cast<std::size_t>(n - 1)];
        if (n % 2 == 1)
            a += 0.5 / n;
        if (n % 2 == 0)
            a +=
                1.0 / static_cast<double>(n / 2); // NOLINT(bugprone-integer-division): n is even, the division is exact
        if (n % 4 == 0)
            a += 0.5 / static_cast<double>(n / 4); // NOLINT(bugprone-integer-division): n is a multiple of 4
    }
    return h;
}

std::vector<double> hollowMetal(const ZoneContext& zone)
{
    std::vector<double> h(static_cast<std::size_t>(harmonicsBelow(zone.rootHz, zone.topHz)), 0.0);
    static constexpr int picks[] = { 1, 3, 7, 9, 15, 17, 23, 31, 33, 41, 47, 55 };
    for (int k : picks)
        if (k <= static_cast<int>(h.size()))
            h[static_cast<std::size_t>(k - 1)] = 1.0 / std::sqrt(static_cast<double>(k));
    return h;
}

std::vector<double> digital(const ZoneContext& zone, std::vector<double>& phases)
{
    Random random(12);
    std::vector<double> h(static_cast<std::size_t>(harmonicsBelow(zone.rootHz, zone.topHz)));
    phases.resize(h.size());
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        // Drawn for every harmonic whatever the zone, so all zones share one spectrum shape.
        const double r = random.uniform();
        // Level and phase are drawn in turn, so a harmonic takes the same two numbers however many
        // harmonics the zone has. Another draw order would change the sound.
        phases[k] = random.uniform();
        // The random part stays between 0.2 and 1, so no harmonic vanishes. The tenth is scaled by
        // about 0.2.
        h[k] = (0.2 + 0.8 * r) / std::pow(static_cast<double>(k + 1), 0.7);
    }
    return h;
}
} // namespace

RenderedWave renderAnalogWave(int variant, const ZoneContext& zone)
{
    const int n = harmonicsBelow(zone.rootHz, zone.topHz);
    switch (variant)
    {
        case 0: return staticWave(sawHarmonics(n), zone.rootHz);
        case 1: return staticWave(squareHarmonics(n), zone.rootHz);
        case 2: return staticWave(pulseHarmonics(n, 0.25), zone.rootHz);
        case 3: return staticWave(pulseHarmonics(n, 0.12), zone.rootHz);
        case 4: return staticWave(triangleHarmonics(n), zone.rootHz);
        case 5: return staticWave({ 1.0 }, zone.rootHz);
        case 6: return supersaw(zone);
        case 7: return pwm(zone);
        case 8: return staticWave(formantSaw(zone), zone.rootHz);
        // The table's first harmonic is the sub, so it must be played at half the root to sound at
        // the right pitch.
        case 9: return staticWave(octaveStack(zone), zone.rootHz / 2.0);
        case 10: return staticWave(hollowMetal(zone), zone.rootHz);
        default:
        {
            // Built here and not through staticWave, which has no way to pass phases. digital must
            // run before the table is made, since it fills them.
            std::vector<double> phases;
            const std::vector<double> h = digital(zone, phases);
            const HarmonicTable table(h, phases);
            const LoopTiming timing = loopFor(zone.rootHz, 0.1);
            return leadIntoLoop(staticLoop(table, zone.rootHz, timing), 256, 0.004);
        }
    }
}
} // namespace kiv::factory
