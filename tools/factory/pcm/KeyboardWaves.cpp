/*
 * Renders struck and plucked keyboard tones as decaying samples, filling in no loop points. Each
 * instrument derives a decay time from the zone's root, builds its tone from FM, a list of
 * partials or plucked strings, and may layer a second sound on top. Partials are given as
 * frequency, level and decay, with upper ones dying sooner so that the tone darkens as it rings.
 */
#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/pcm/Partials.h"
#include "tools/factory/pcm/ToneShapes.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
void mixInto(std::vector<double>& out, const std::vector<double>& in, double gain)
{
    // Stops at the shorter buffer, so a layer never lengthens the note.
    for (std::size_t i = 0; i < out.size() && i < in.size(); ++i)
        out[i] += in[i] * gain;
}

// Tine piano: an FM body with a fast inharmonic tine ping on the attack.
std::vector<double> tinePiano(const ZoneContext& z, double index, double seconds)
{
    const double d = decayAt(z.rootHz, 2.4);
    std::vector<double> out = fmTone(z.rootHz, 1.0, index, 0.25, d, seconds, z.topHz);
    mixInto(out,
            renderPartials({ { z.rootHz * 7.02, 0.18, 0.15 }, { z.rootHz * 2.0, 0.2, d * 0.5 } }, seconds, z.topHz),
            1.0);
    return out;
}

// Reed piano: a brighter, slightly odd-heavy spectrum whose top falls away faster.
std::vector<double> reedPiano(const ZoneContext& z, double seconds)
{
    const double d = decayAt(z.rootHz, 1.8);
    std::vector<Partial> p;
    // Even harmonics are cut to 0.55, which leaves the second (0.194) about level with the third
    // (0.192). The twelfth decays almost six times faster than the first.
    for (int k = 1; k <= 12; ++k)
        p.push_back({ z.rootHz * k, (k % 2 ? 1.0 : 0.55) / (k * std::sqrt(static_cast<double>(k))),
                      d / (1.0 + 0.45 * (k - 1)) });
    std::vector<double> out = renderPartials(p, seconds, z.topHz);
    // The squared term bends the two halves of the wave differently, which adds even harmonics:
    // 0.5 becomes about 0.43 and -0.5 about -0.40. Dividing by 1.6 keeps quiet samples near their
    // original level.
    for (double& x : out)
        x = std::tanh(1.6 * x + 0.15 * x * x) / 1.6;
    return out;
}

std::vector<double> clav(const ZoneContext& z, double seconds)
{
    const double d = decayAt(z.rootHz, 1.0);
    std::vector<Partial> p;
    // The sine makes every fifth harmonic vanish, as in a pulse one fifth wide. With the
    // fundamental halved, the first two levels are about 0.29 and 0.48.
    for (int k = 1; k * z.rootHz < z.topHz && k <= 40; ++k)
    {
        // A narrow pulse picked near the bridge: strong upper harmonics, weak fundamental.
        const double level = std::fabs(std::sin(3.14159265 * k * 0.2)) / k * (k == 1 ? 0.5 : 1.0);
        p.push_back({ z.rootHz * k, level, d / (1.0 + 0.12 * (k - 1)) });
    }
    return renderPartials(p, seconds, z.topHz);
}

std::vector<double> harpsichord(const ZoneContext& z, double seconds)
{
    const double d = decayAt(z.rootHz, 1.6);
    std::vector<double> out = pluckedString(z.rootHz, 1.0, 0.15, d, seconds, z.topHz, 21);
    // A second string an octave up, at half gain and with a shorter decay, brightens mainly the
    // start of the note.
    mixInto(out, pluckedString(z.rootHz * 2.0, 1.0, 0.2, d * 0.7, seconds, z.topHz, 22), 0.5);
    return out;
}

// Piano: stiff-string partials (slightly sharp overtones), two strings per note beating
// slowly, and a felt hammer thump.
std::vector<double> piano(const ZoneContext& z, double seconds, std::uint64_t seed)
{
    const double d = decayAt(z.rootHz, 3.0);
    const double stiffness = 0.0004;
    std::vector<Partial> p;
    for (int k = 1; k <= 30; ++k)
    {
        // Sharpening grows with k: the tenth partial lands at 10.2 times the root, about 34 cents
        // high.
        const double f = z.rootHz * k * std::sqrt(1.0 + stiffness * k * k);
        const double level = 1.0 / std::pow(static_cast<double>(k), 1.3) * (k == 1 ? 1.0 : 0.9);
        const double decay = d / (1.0 + 0.25 * (k - 1));
        p.push_back({ f * 1.0004, level * 0.5, decay });
        // The pair lies 0.08% apart, so a 440 Hz partial beats about once in three seconds. This
        // string rings 1.3 times longer, so the beating fades as its partner dies.
        p.push_back({ f / 1.0004, level * 0.5, decay * 1.3 });
    }
    std::vector<double> out = renderPartials(p, seconds, z.topHz);
    WhiteNoise noise(seed);
    // The cutoff follows the root, so the hammer thump is duller on low keys.
    OnePole felt(z.rootHz * 4.0);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += 0.15 * felt.lowpass(noise.next()) * decay60(static_cast<double>(i) / sampleRate, 0.03);
    return out;
}

std::vector<double> toyPiano(const ZoneContext& z, double seconds)
{
    const double d = decayAt(z.rootHz, 0.9);
    // The upper partials are not whole multiples of the root, which gives a metallic strike that
    // soon fades to a nearly pure tone.
    return renderPartials(
        { { z.rootHz, 1.0, d }, { z.rootHz * 3.87, 0.45, d * 0.4 }, { z.rootHz * 9.17, 0.2, d * 0.15 } }, seconds,
        z.topHz);
}
} // namespace

RenderedWave renderKeyboardWave(int variant, const ZoneContext& zone)
{
    // Low notes get a longer sample; the variants below with a fixed length ignore this.
    const double seconds = zone.rootHz < 100.0 ? 2.0 : 1.6;
    RenderedWave wave;
    switch (variant)
    {
        case 0: wave.samples = tinePiano(zone, 1.2, seconds); break; // soft tine
        case 1: wave.samples = tinePiano(zone, 3.0, seconds); break; // bright tine
        case 2: wave.samples = reedPiano(zone, seconds); break;
        case 3: // FM tine: high modulator for the glassy attack
        {
            wave.samples = fmTone(zone.rootHz, 1.0, 0.8, 0.6, decayAt(zone.rootHz, 2.2), seconds, zone.topHz);
            mixInto(wave.samples, fmTone(zone.rootHz, 14.0, 0.9, 0.05, 0.3, seconds, zone.topHz), 0.25);
            break;
        }
        case 4: wave.samples = clav(zone, 1.2); break;
        case 5: wave.samples = harpsichord(zone, 1.6); break;
        case 6: wave.samples = piano(zone, seconds, 23); break;
        default: wave.samples = toyPiano(zone, 1.2); break;
    }
    return wave;
}
} // namespace kiv::factory
