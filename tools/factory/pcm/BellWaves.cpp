/*
 * Renders struck, ringing tones for one zone as sums of sine partials that die away at their own
 * rates, with one FM bell besides. renderBellWave picks a table of ratios, struck scales it to the
 * root pitch and decay, and renderPartials makes the samples. Mallet noise, tremolo or a late
 * octave are then worked into those finished samples in place, so the order of these steps
 * matters. Only the samples of the wave are filled in here.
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
struct Ratio
{
    double ratio;
    double level;
    double decay; // share of the body decay
};

std::vector<double> struck(const ZoneContext& z, std::initializer_list<Ratio> ratios, double decayAtC, double seconds)
{
    // The body decay is worked out once for the root and each partial takes its share. With a body
    // of 1.8 s, the glockenspiel's partials get 1.8, 0.63 and 0.36 s.
    const double d = decayAt(z.rootHz, decayAtC);
    std::vector<Partial> p;
    for (const Ratio& r : ratios)
        p.push_back({ z.rootHz * r.ratio, r.level, d * r.decay });
    return renderPartials(p, seconds, z.topHz);
}

// A soft mallet: a short low-passed knock under the bar's tone.
void addMallet(std::vector<double>& out, double hz, double level, std::uint64_t seed)
{
    WhiteNoise noise(seed);
    // The cutoff follows the note, so the knock keeps its place relative to the pitch: 1500 Hz for
    // a 500 Hz root. It has dropped by 60 dB after 20 ms.
    OnePole tone(hz * 3.0);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += level * tone.lowpass(noise.next()) * decay60(static_cast<double>(i) / sampleRate, 0.02);
}
} // namespace

RenderedWave renderBellWave(int variant, const ZoneContext& z)
{
    RenderedWave wave;
    switch (variant)
    {
        case 0: // tubular bell: near-harmonic strike partials over a long hum
            // The 0.5 ratio is the hum, an octave below the strike note at 1.0. It is quieter than
            // the strike but lasts longest.
            wave.samples = struck(z,
                                  { { 0.5, 0.3, 1.0 },
                                    { 1.0, 1.0, 0.8 },
                                    { 2.0, 0.6, 0.55 },
                                    { 3.0, 0.45, 0.4 },
                                    { 4.2, 0.3, 0.3 },
                                    { 5.4, 0.2, 0.2 },
                                    { 6.8, 0.12, 0.15 } },
                                  3.0, 2.0);
            break;
        case 1: // glockenspiel
            wave.samples = struck(z, { { 1.0, 1.0, 1.0 }, { 2.71, 0.4, 0.35 }, { 5.15, 0.2, 0.2 } }, 1.8, 2.0);
            addMallet(wave.samples, z.rootHz, 0.1, 31);
            break;
        case 2: // marimba: the tuned bar's 1 : 4 : 10 partials, a woody mallet
            wave.samples = struck(z, { { 1.0, 1.0, 1.0 }, { 3.93, 0.3, 0.3 }, { 9.3, 0.1, 0.1 } }, 0.9, 1.4);
            addMallet(wave.samples, z.rootHz, 0.25, 32);
            break;
        case 3: // kalimba
            wave.samples = struck(z, { { 1.0, 1.0, 1.0 }, { 5.9, 0.25, 0.15 }, { 16.1, 0.08, 0.05 } }, 1.4, 1.8);
            addMallet(wave.samples, z.rootHz, 0.15, 33);
            break;
        case 4: // FM bell: inharmonic modulator ratio, slow-falling index
            wave.samples = fmTone(z.rootHz, 3.5, 3.0, 1.2, decayAt(z.rootHz, 3.0), 2.0, z.topHz);
            break;
        case 5: // celesta
            wave.samples = struck(z, { { 1.0, 1.0, 1.0 }, { 4.0, 0.3, 0.25 }, { 10.0, 0.1, 0.08 } }, 1.3, 1.6);
            break;
        case 6: // steel pan: harmonic partials tuned into the note, the octave blooming late
        {
            wave.samples = struck(z, { { 1.0, 1.0, 1.0 }, { 3.0, 0.2, 0.4 } }, 1.6, 2.0);
            // Rendered apart because a Ratio holds no onset time, so the fade-in needs its own
            // buffer. Keep its length equal to the main body's 2.0, since the loop below indexes
            // both by the same frame.
            const std::vector<double> octave = struck(z, { { 2.0, 0.6, 0.7 } }, 1.6, 2.0);
            for (std::size_t i = 0; i < wave.samples.size(); ++i)
                wave.samples[i] += octave[i] * ramp(static_cast<double>(i) / sampleRate, 0.0, 0.05);
            break;
        }
        default: // vibraphone with its motor tremolo
            wave.samples = struck(z, { { 1.0, 1.0, 1.0 }, { 4.0, 0.25, 0.3 }, { 10.0, 0.06, 0.1 } }, 2.8, 2.0);
            // The gain moves between 0.6 and 1.0 at 5.5 Hz, so the tremolo only ever lowers the
            // level. The mallet is added afterwards to keep its knock free of it.
            for (std::size_t i = 0; i < wave.samples.size(); ++i)
                wave.samples[i] *= 0.8 + 0.2 * std::sin(twoPi * 5.5 * static_cast<double>(i) / sampleRate);
            addMallet(wave.samples, z.rootHz, 0.08, 34);
            break;
    }
    return wave;
}
} // namespace kiv::factory
