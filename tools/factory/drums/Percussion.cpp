/*
 * Synthesises hand drums, struck bars, bells, shakers, whistles and rattles from a few parametric
 * generators. A switch on the index picks a generator and hands it the tuning, decay times, noise
 * levels and stereo placement that make one instrument. The generators share a pattern: size the
 * sound from its decay, set up filters and noise, then run frame by frame, multiplying sources by
 * envelopes and adding the result. Noise is seeded from the index, so an instrument renders the
 * same way on repeated calls, while oscillator and filter state lives only inside one render.
 */
#include "tools/factory/drums/Percussion.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Modal.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Random.h"
#include "tools/factory/dsp/Saturation.h"

#include <array>

namespace kiv::factory
{
namespace
{
// Gives a noise source its own seed. Indices are 16 apart and the salts in use run from 0 to 6, so
// index 0 stays below 6016, where index 1 begins. A salt of 16 or more would reuse a neighbour's
// seed.
std::uint64_t seedFor(int index, int salt)
{
    return 6000 + static_cast<std::uint64_t>(index) * 16 + static_cast<std::uint64_t>(salt);
}

// A hand drum: membrane modes with an upward or downward bend, and a slap of filtered
// noise for open, slapped or muted strokes.
StereoSound membrane(int index, double hz, double bend, double decay, double slap, double pan)
{
    // Ten percent beyond the decay time plus 50 ms, so the tail is already below -60 dB when the
    // sound stops.
    StereoSound sound(decay * 1.1 + 0.05);
    // Ratio, level and decay of the modes. Higher ones are quieter and die sooner, so the stroke
    // starts bright and ends near its fundamental.
    ModalBody<5> skin({ { { 1.0, 1.0, decay },
                          { 1.5, 0.35, decay * 0.5 },
                          { 1.98, 0.25, decay * 0.35 },
                          { 2.44, 0.15, decay * 0.25 },
                          { 2.9, 0.1, decay * 0.2 } } });
    WhiteNoise noise(seedFor(index, 0));
    Biquad slapBand;
    // The slap band follows the tuning: a 330 Hz conga gets its slap around 1980 Hz.
    slapBand.setBandpass(hz * 6.0, 1.0);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // A positive bend starts sharp and falls, a negative one starts flat and rises, and both
        // settle on hz within about 80 ms. At 330 Hz with 0.05 the stroke begins at 346.5 Hz.
        const double f = hz * (1.0 + bend * decay60(t, 0.08));
        const double x = 0.8 * skin.next(t, f) + slap * slapBand.process(noise.next()) * decay60(t, 0.025) * 3.0;
        sound.add(i, x, pan);
    }
    return sound;
}

// A struck metal or wooden bar: inharmonic modes and a short knock.
template <std::size_t N>
StereoSound bar(int index, double hz, const std::array<Mode, N>& modes, double length, double knock, double knockHz,
                double pan)
{
    // The length comes from the caller, not from the modes, so lengthening a mode's decay means
    // raising the length too or the ring is cut short.
    StereoSound sound(length);
    ModalBody<N> body(modes);
    WhiteNoise noise(seedFor(index, 1));
    Biquad knockBand;
    knockBand.setBandpass(knockHz, 1.5);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // The pitch stays fixed here, unlike the membrane's. The knock is gone after about 10 ms,
        // leaving only the modes.
        const double x = body.next(t, hz) + knock * knockBand.process(noise.next()) * decay60(t, 0.01) * 3.0;
        sound.add(i, x, pan);
    }
    return sound;
}

// The classic analogue cowbell: two squares a fifth-ish apart through a band-pass.
StereoSound squareBell(double f1, double f2, double decay, double pan)
{
    StereoSound sound(decay * 1.1 + 0.05);
    // The second square starts at another phase, so the two don't rise together on the first
    // frame.
    Phase a, b(0.37);
    Biquad band, low;
    // Scales the band with the lower square, so a retuned bell keeps its colour. At 540 Hz the
    // centre is exactly 2640 Hz.
    band.setBandpass(2640.0 * f1 / 540.0, 1.2);
    low.setLowpass(5000.0, 0.7);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // A 30 ms strike over a longer ring; the weights add up to 1, so the level at the hit
        // doesn't depend on the decay.
        const double env = 0.6 * decay60(t, 0.03) + 0.4 * decay60(t, decay);
        const double x = (rawSquareAt(a.advance(f1)) + rawSquareAt(b.advance(f2))) * 0.5;
        sound.add(i, low.process(band.process(x)) * env * 2.0, pan);
    }
    return sound;
}

// Grains of band-passed noise: shakers, maracas, guiro scrapes, tambourine shakes.
StereoSound grains(int index, int count, double spacing, double attack, double decay, double bandHz, double q,
                   double width, double metal)
{
    // The last grain starts at spacing * (count - 1) and needs its own attack and tail after that.
    // Three grains 0.07 s apart with a 0.01 s attack and 0.14 s decay give 0.354 s.
    const double length = spacing * (count - 1) + attack + decay * 1.1 + 0.05;
    StereoSound sound(length);
    WhiteNoise left(seedFor(index, 2)), right(seedFor(index, 3));
    Biquad bandL, bandR;
    bandL.setBandpass(bandHz, q);
    bandR.setBandpass(bandHz, q);
    Phase jingles[3] = { Phase(0.1), Phase(0.5), Phase(0.8) };
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        double env = 0.0;
        for (int g = 0; g < count; ++g)
        {
            const double start = g * spacing;
            // Grains that have started are summed, so long decays overlap instead of cutting each
            // other off. The first one is accented and the rest play at 0.8.
            if (t >= start)
                env += attackDecay(t - start, attack, decay) * (g == 0 ? 1.0 : 0.8);
        }
        const double l = left.next();
        // A width of 0 feeds both sides the same noise, and 1 makes them independent.
        const double r = l * (1.0 - width) + right.next() * width;
        double jingle = 0.0;
        // The jingle sines skip the band-pass and go equally to both sides, so width spreads only
        // the noise. Dividing by three keeps their sum within the metal level.
        if (metal > 0.0)
            jingle = metal
                     * (sineAt(jingles[0].advance(6100)) + sineAt(jingles[1].advance(7530))
                        + sineAt(jingles[2].advance(9240)))
                     / 3.0;
        sound.addStereo(i, (bandL.process(l) * 2.5 + jingle) * env, (bandR.process(r) * 2.5 + jingle) * env);
    }
    return sound;
}

// A tone with an envelope on pitch: whistles and talking drums.
StereoSound sweptTone(int index, double fromHz, double toHz, double sweep, double vibratoHz, double vibratoDepth,
                      double length, double breath, double bandHz)
{
    StereoSound sound(length);
    Phase tone, vibrato;
    WhiteNoise noise(seedFor(index, 4));
    Biquad band, breathBand;
    band.setBandpass(bandHz, 1.0);
    // Breath noise is centred on the starting pitch and doesn't follow the glide.
    breathBand.setBandpass(fromHz, 3.0);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // The ramp closes the last 30 percent of the sound down to zero, so the tone doesn't end
        // in a click while the slower decay is still audible.
        const double env = attackDecay(t, 0.01, length * 0.9) * (1.0 - ramp(t, length * 0.7, length));
        // Vibrato scales the gliding pitch, so its depth is a fraction: 0.015 around 2250 Hz
        // swings by about 34 Hz.
        const double f = glide(t, fromHz, toHz, sweep) * (1.0 + vibratoDepth * sineAt(vibrato.advance(vibratoHz)));
        double x = sineAt(tone.advance(f));
        // A bandHz of 0 leaves a plain sine. Otherwise a triangle read from the same phase,
        // without advancing it again, adds harmonics at the same pitch for the band-pass to shape.
        if (bandHz > 0.0)
            x = x * 0.5 + band.process(triangleAt(tone.get())) * 2.0;
        x += breath * breathBand.process(noise.next());
        sound.add(i, x * env);
    }
    return sound;
}

// A rattle: clicks whose rate and level fall as the rattle settles.
StereoSound rattle(int index)
{
    StereoSound sound(1.0);
    WhiteNoise noise(seedFor(index, 5));
    Biquad band;
    band.setBandpass(3200.0, 2.0);
    Phase rate;
    double last = 0.0;
    // Starts far beyond the 15 ms click decay, so the rattle stays silent until the first click is
    // triggered.
    double clickAge = 1.0;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // Clicks slow from 38 to 18 per second over the one-second sound. The rate would reach
        // zero at 1.9 s, so a longer rattle needs a gentler slope.
        const double p = rate.advance(38.0 - 20.0 * t);
        // The phase drops only when it wraps, which marks the start of a new click.
        if (p < last)
            clickAge = 0.0;
        last = p;
        clickAge += 1.0 / sampleRate;
        const double x = band.process(noise.next()) * decay60(clickAge, 0.015) * decay60(t, 0.9) * 3.0;
        sound.add(i, x, 0.1);
    }
    return sound;
}

// Pairs of a loud and a soft click: castanets.
StereoSound castanets(int index)
{
    StereoSound sound(0.16);
    WhiteNoise noise(seedFor(index, 6));
    Biquad band;
    band.setBandpass(2800.0, 3.0);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        double env = decay60(t, 0.03);
        // The second click comes 55 ms later at 0.6 of the level. The first has a 30 ms decay, so
        // it has faded before then and the two are heard apart.
        if (t > 0.055)
            env += 0.6 * decay60(t - 0.055, 0.03);
        sound.add(i, band.process(noise.next()) * env * 4.0, -0.1);
    }
    return sound;
}

// Triangle and agogo: strongly inharmonic partials of a struck metal rod or bell.
std::array<Mode, 4> metalModes(double decay)
{
    // Upper partials get a shrinking share of the decay: 1.6 s gives 1.6, 0.96, 0.56 and 0.32 s,
    // so the ring mellows as it fades.
    return {
        { { 1.0, 1.0, decay }, { 2.76, 0.5, decay * 0.6 }, { 5.40, 0.25, decay * 0.35 }, { 8.93, 0.12, decay * 0.2 } }
    };
}
} // namespace

// Written by hand, so it has to match the cases below, 0 to 33, and the percussion block's count
// in the kit layout.
int percussionCount() { return 34; }

// The index chooses the instrument and also seeds its noise, so moving a case to another number
// changes its noise as well as its slot.
StereoSound renderPercussion(int index)
{
    switch (index)
    {
        case 0: return membrane(index, 330, 0.05, 0.45, 0.2, -0.2); // conga high, open
        case 1: return membrane(index, 220, 0.05, 0.55, 0.2, 0.2); // conga low, open
        // Same pitch as the open stroke, but a much shorter decay and five times the slap turn it
        // into a slap.
        case 2: return membrane(index, 330, 0.03, 0.12, 1.0, -0.2); // conga slap
        case 3: return membrane(index, 310, 0.02, 0.07, 0.3, -0.2); // conga muted
        case 4: return membrane(index, 480, 0.06, 0.25, 0.3, -0.3); // bongo high
        case 5: return membrane(index, 360, 0.06, 0.30, 0.3, 0.3); // bongo low
        case 6: // timbale high: a shell that rings like metal
            return bar<5>(index, 520,
                          { { { 1.0, 1.0, 0.45 },
                              { 1.51, 0.5, 0.3 },
                              { 2.31, 0.35, 0.25 },
                              { 3.12, 0.25, 0.2 },
                              { 4.2, 0.2, 0.15 } } },
                          0.55, 0.8, 4000, -0.3);
        case 7: // timbale low
            return bar<5>(index, 370,
                          { { { 1.0, 1.0, 0.5 },
                              { 1.51, 0.5, 0.35 },
                              { 2.31, 0.35, 0.25 },
                              { 3.12, 0.25, 0.2 },
                              { 4.2, 0.2, 0.15 } } },
                          0.6, 0.8, 3500, 0.3);
        case 8: return squareBell(540, 800, 0.30, -0.15); // analogue cowbell
        case 9: // acoustic cowbell
            return bar<4>(index, 590,
                          { { { 1.0, 1.0, 0.35 }, { 1.48, 0.8, 0.3 }, { 2.1, 0.4, 0.2 }, { 3.3, 0.25, 0.12 } } }, 0.45,
                          0.6, 3000, -0.15);
        case 10: // claves: one hard, high, pure mode
            return bar<2>(index, 2500, { { { 1.0, 1.0, 0.08 }, { 2.7, 0.1, 0.03 } } }, 0.12, 0.3, 5000, 0.2);
        case 11: // woodblock high
            return bar<3>(index, 1750, { { { 1.0, 1.0, 0.07 }, { 2.57, 0.3, 0.03 }, { 4.1, 0.15, 0.02 } } }, 0.12, 0.6,
                          3500, -0.25);
        case 12: // woodblock low
            return bar<3>(index, 1150, { { { 1.0, 1.0, 0.09 }, { 2.57, 0.3, 0.04 }, { 4.1, 0.15, 0.02 } } }, 0.14, 0.6,
                          3000, 0.25);
        case 13: // side stick on the rim
            // The second mode lies below the nominal pitch, at about 858 Hz, and outlasts the
            // others, giving the rim sound some body.
            return bar<3>(index, 1650, { { { 1.0, 0.7, 0.04 }, { 0.52, 0.5, 0.06 }, { 2.3, 0.3, 0.02 } } }, 0.1, 1.0,
                          2500, 0.0);
        case 14: return grains(index, 1, 0.0, 0.001, 0.25, 9000, 0.8, 0.4, 0.5); // tambourine hit
        case 15: return grains(index, 3, 0.07, 0.01, 0.14, 9000, 0.8, 0.5, 0.4); // tambourine shake
        // Open and muted share pitch and partials; only the decay, the length and a slightly
        // louder knock separate them.
        case 16: return bar<4>(index, 1250, metalModes(1.6), 1.8, 0.2, 6000, 0.3); // triangle, open
        case 17: return bar<4>(index, 1250, metalModes(0.15), 0.22, 0.3, 6000, 0.3); // triangle, muted
        case 18: return bar<4>(index, 900, metalModes(0.6), 0.7, 0.5, 4000, -0.3); // agogo high
        case 19: return bar<4>(index, 650, metalModes(0.7), 0.8, 0.5, 3500, 0.3); // agogo low
        // The 8 ms attack and 18 ms decay fit inside the 28 ms spacing, so the nine strokes stay
        // distinct as ridges.
        case 20: return grains(index, 9, 0.028, 0.008, 0.018, 3500, 2.0, 0.2, 0.0); // guiro scrape
        case 21: return grains(index, 1, 0.0, 0.015, 0.09, 10000, 1.0, 0.3, 0.0); // cabasa
        case 22: return grains(index, 2, 0.09, 0.004, 0.05, 6000, 1.2, 0.3, 0.0); // maracas
        case 23: return castanets(index);
        case 24: return sweptTone(index, 2300, 2250, 0.05, 28.0, 0.015, 0.35, 0.2, 0.0); // whistle
        case 25: return sweptTone(index, 500, 900, 0.06, 0.0, 0.0, 0.3, 0.0, 1100.0); // cuica high, rising
        case 26: return sweptTone(index, 700, 380, 0.08, 0.0, 0.0, 0.35, 0.0, 800.0); // cuica low, falling
        // Starts at 58.5 Hz, 35 percent under the nominal 90, and climbs back to it.
        case 27: return membrane(index, 90, -0.35, 0.7, 0.1, 0.0); // tabla bass, pitch rising as the palm lifts
        case 28: // tabla treble: a ringing, nearly harmonic head
            return bar<4>(index, 420,
                          { { { 1.0, 1.0, 0.6 }, { 2.0, 0.5, 0.45 }, { 3.0, 0.3, 0.35 }, { 4.0, 0.15, 0.25 } } }, 0.7,
                          0.6, 3000, 0.1);
        case 29: return membrane(index, 75, 0.15, 0.45, 0.1, 0.0); // djembe bass
        case 30: return membrane(index, 380, 0.02, 0.15, 1.2, 0.0); // djembe slap
        case 31: return membrane(index, 58, 0.1, 1.0, 0.15, 0.0); // surdo
        case 32: return membrane(index, 80, 0.2, 0.3, 0.6, 0.0); // box drum bass
        case 33: return rattle(index);
        // An index outside 0 to 33 gets a short sound with nothing added to it.
        default: return StereoSound(0.1);
    }
}
} // namespace kiv::factory
