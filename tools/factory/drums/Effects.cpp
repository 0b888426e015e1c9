/*
 * Synthesizes the effect sounds of the kit, such as lasers, sweeps, impacts, game tones and a
 * siren. renderEffect picks a generator by index and passes its settings. The generators share one
 * pattern: they size a StereoSound, then compute a time, a pitch or filter setting and an envelope
 * for each frame and add the result. Oscillator phases, filters and noise sources live inside each
 * call, so no state passes from one sound to the next.
 */
#include "tools/factory/drums/Effects.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Random.h"
#include "tools/factory/dsp/Saturation.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
// Gives each effect a block of 16 seeds: index 2 with salt 1 yields 8033. Salts must stay below 16
// and differ between sources, or two of them would run the same random sequence.
std::uint64_t seedFor(int index, int salt)
{
    return 8000 + static_cast<std::uint64_t>(index) * 16 + static_cast<std::uint64_t>(salt);
}

// A sine swept exponentially between two pitches.
StereoSound zap(double fromHz, double toHz, double sweep, double length, double drv)
{
    StereoSound sound(length);
    Phase p;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double f = glide(t, fromHz, toHz, sweep);
        // The drive comes before the decay, so the saturation stays equally strong while the sound
        // fades.
        sound.add(i, drive(sineAt(p.advance(f)), drv) * decay60(t, length * 0.9));
    }
    return sound;
}

// Selects how sweep's level follows its position from 0 to 1.
enum class Shape
{
    Rise, // swells toward the end
    Fall, // fades from the start
    Arch // up and down
};

// Noise through a band-pass whose centre moves from `fromHz` to `toHz` on a log scale.
StereoSound sweep(int index, double fromHz, double toHz, double length, Shape shape, double q)
{
    StereoSound sound(length);
    WhiteNoise left(seedFor(index, 0)), right(seedFor(index, 1));
    StateVariable fl, fr;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double x = t / length;
        // Equal times cover equal pitch ratios: from 300 to 9000 Hz the halfway point is about
        // 1643 Hz, not 4650. Both ends must be above zero.
        const double f = fromHz * std::pow(toHz / fromHz, x);
        fl.set(f, q);
        // Separate noise and a centre 3% higher set the right side apart from the left.
        fr.set(f * 1.03, q);
        double env = 0.0;
        switch (shape)
        {
            // The square keeps the start quiet, with 0.25 at the midpoint, and the ramp closes the
            // sound over the last 7% so it does not end in a click.
            case Shape::Rise: env = x * x * (1.0 - ramp(x, 0.93, 1.0)); break;
            case Shape::Fall: env = (1.0 - x) * (1.0 - x) * ramp(t, 0.0, 0.01); break;
            // The squared sine is 0 at both ends, 0.5 at a quarter and 1 in the middle.
            case Shape::Arch: env = std::sin(3.14159265358979 * x) * std::sin(3.14159265358979 * x); break;
        }
        sound.addStereo(i, fl.process(left.next()).band * env, fr.process(right.next()).band * env);
    }
    return sound;
}

// A sine rising exponentially: the opposite of a laser zap.
StereoSound chirp(double fromHz, double toHz, double length)
{
    StereoSound sound(length);
    Phase p;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // The same log-scale motion as in sweep: 120 to 4000 Hz passes about 693 Hz halfway.
        const double f = fromHz * std::pow(toHz / fromHz, t / length);
        sound.add(i, sineAt(p.advance(f)) * ramp(t, 0.0, 0.005) * (1.0 - ramp(t, length * 0.8, length)));
    }
    return sound;
}

// Mixes a sine falling from 90 toward 32 Hz with low-passed noise. Only the sine passes through
// the drive; the noise is added after it.
StereoSound impact(int index)
{
    StereoSound sound(1.6);
    Phase sub;
    WhiteNoise noise(seedFor(index, 2));
    OnePole tone(900.0);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double f = glide(t, 90.0, 32.0, 0.25);
        const double x =
            drive(sineAt(sub.advance(f)) * decay60(t, 1.4), 1.5) + 0.7 * tone.lowpass(noise.next()) * decay60(t, 0.5);
        sound.add(i, x);
    }
    return sound;
}

// Feeds the decays the time left until the hit instead of the time since it, so the level grows up
// to 0.6 seconds. The extra 0.05 seconds give the cut-off room to fade.
StereoSound reverseSnare(int index)
{
    const double length = 0.6;
    StereoSound sound(length + 0.05);
    WhiteNoise noise(seedFor(index, 3));
    Biquad hp, lp;
    hp.setHighpass(900.0, 0.7);
    lp.setLowpass(8000.0, 0.7);
    Phase body;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // At 0.45 seconds this is 0.15. Past the hit it stays at 0, which holds the decays at
        // their peak while stop brings the level down.
        const double back = std::max(0.0, length - t);
        const double stop = t > length ? decay60(t - length, 0.03) : 1.0;
        const double x = (lp.process(hp.process(noise.next())) * decay60(back, 0.5)
                          + 0.5 * sineAt(body.advance(190)) * decay60(back, 0.15))
                         * stop;
        sound.add(i, x * ramp(t, 0.0, 0.02));
    }
    return sound;
}

// A sequence of short square tones: game sounds.
StereoSound tones(const double* pitches, int count, double each, double width)
{
    StereoSound sound(each * count + 0.05);
    Phase p;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // The tail runs past the last tone, so the step is clamped: with two tones of 0.08
        // seconds, 0.17 would give step 2 and read beyond the array.
        const int step = std::min(count - 1, static_cast<int>(t / each));
        const double f = pitches[step];
        // One continuous envelope: the pitch steps, the level does not, so no step clicks.
        const double lastStart = (count - 1) * each;
        // The level holds until the last tone starts and only then decays.
        const double env = ramp(t, 0.0, 0.002) * (t > lastStart ? decay60(t - lastStart, each) : 1.0);
        sound.add(i, pulseAt(p.advance(f), f / sampleRate, width) * env * 0.5);
    }
    return sound;
}

// Lays random clicks over a faint band of hiss. Both share the pan of the latest click, so the
// hiss jumps sides along with it.
StereoSound crackle(int index)
{
    StereoSound sound(1.2);
    Random random(seedFor(index, 4));
    WhiteNoise hiss(seedFor(index, 5));
    Biquad hissBand, clickBand;
    hissBand.setBandpass(4000.0, 0.5);
    clickBand.setHighpass(1500.0, 0.7);
    double click = 0.0;
    double pan = 0.0;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // Tested once per frame, this gives about 40 clicks a second at 44.1 kHz.
        if (random.uniform() < 0.0009)
        {
            click = random.range(0.3, 1.0) * (random.uniform() < 0.5 ? -1.0 : 1.0);
            pan = random.bipolar() * 0.6;
        }
        const double c = clickBand.process(click);
        // Shrinks the click to below 1% in ten frames, so it is heard as a tick.
        click *= 0.6;
        const double env = ramp(t, 0.0, 0.05) * (1.0 - ramp(t, 1.0, 1.2));
        sound.add(i, (c + 0.05 * hissBand.process(hiss.next())) * env, pan);
    }
    return sound;
}

// Repeats of a short FM burst, each one shorter and more crushed.
StereoSound stutter(int index)
{
    StereoSound sound(0.5);
    Phase carrier, modulator;
    WhiteNoise noise(seedFor(index, 6));
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // The half second holds exactly eight slices, numbered 0 to 7. A time of 0.2 falls in
        // slice 3 with a local time of 0.0125.
        const double slice = 0.0625;
        const int n = static_cast<int>(t / slice);
        const double local = t - n * slice;
        // Falls from 64 in the first slice to 8 in the last. The floor of 3 below would matter
        // only from slice 21 on, in a longer sound.
        const double levels = 64.0 / (1 + n);
        const double m = sineAt(modulator.advance(310.0 + 40.0 * n));
        // The modulator swings the carrier between 440 and 1320 Hz.
        const double x = sineAt(carrier.advance(880.0 * (1.0 + 0.5 * m))) * 0.7 + 0.3 * noise.next();
        const double env = decay60(local, slice * 0.8) * (1.0 - t / 0.5);
        sound.add(i, crush(x * env, std::max(levels, 3.0)), (n % 2 == 0) ? -0.4 : 0.4);
    }
    return sound;
}

// Multiplying 440 by 1173 Hz leaves their difference and sum, 733 and 1613 Hz, which are not
// multiples of one low pitch and so sound like metal.
StereoSound metallic()
{
    StereoSound sound(1.0);
    Phase a, b, c;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double x =
            sineAt(a.advance(440.0)) * sineAt(b.advance(1173.0)) + 0.4 * sineAt(c.advance(2713.0)) * decay60(t, 0.3);
        sound.add(i, x * decay60(t, 0.9));
    }
    return sound;
}

// A ping with two quieter echoes, alternating sides.
StereoSound sonar()
{
    StereoSound sound(1.6);
    // Each row holds a delay in seconds, a level and a pan position.
    const double echoes[3][3] = { { 0.0, 1.0, 0.0 }, { 0.3, 0.35, -0.6 }, { 0.6, 0.15, 0.6 } };
    for (const auto& echo : echoes)
    {
        // A new phase for each echo makes them all start at the same point of the wave.
        Phase p;
        for (std::size_t i = static_cast<std::size_t>(echo[0] * sampleRate); i < sound.frames(); ++i)
        {
            const double t = timeOf(i) - echo[0];
            sound.add(i, sineAt(p.advance(1200.0)) * attackDecay(t, 0.004, 0.8) * echo[1], echo[2]);
        }
    }
    return sound;
}

StereoSound staticBurst(int index)
{
    StereoSound sound(0.35);
    WhiteNoise noise(seedFor(index, 7));
    Phase am;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // Crushing comes before the level changes, so the steps stay equally coarse relative to
        // the sound as it fades. The 45 Hz tremolo moves the level between 0.2 and 1.
        const double x = crush(noise.next(), 6.0) * (0.6 + 0.4 * sineAt(am.advance(45.0))) * decay60(t, 0.32);
        sound.add(i, x * 0.6);
    }
    return sound;
}

StereoSound siren()
{
    StereoSound sound(0.8);
    Phase p, lfo;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // The pitch swings between 600 and 1200 Hz six times a second.
        const double f = 900.0 + 300.0 * sineAt(lfo.advance(6.0));
        const double env = ramp(t, 0.0, 0.02) * (1.0 - ramp(t, 0.55, 0.8));
        // The triangle reads the sine's phase at double speed, which keeps it locked one octave
        // above.
        sound.add(i, (sineAt(p.advance(f)) * 0.7 + 0.3 * triangleAt(p.get() * 2.0)) * env);
    }
    return sound;
}
} // namespace

// Must match the cases in renderEffect, which run from 0 to 16.
int effectCount() { return 17; }

// An index outside the cases gets a 0.1 second sound with nothing added to it. The index also
// seeds the noise, so moving a noisy effect to another case changes its noise.
StereoSound renderEffect(int index)
{
    // tones receives a bare pointer, so the count passed with each of these arrays must equal its
    // length.
    static constexpr double coin[] = { 988.0, 1319.0 };
    static constexpr double blip[] = { 1500.0 };
    static constexpr double twoBleeps[] = { 1000.0, 1500.0 };
    static constexpr double fall[] = { 1568.0, 1175.0, 880.0, 659.0, 440.0 };
    switch (index)
    {
        case 0: return zap(3000, 90, 0.05, 0.3, 1.0); // laser, down
        case 1: return chirp(120, 4000, 0.2); // laser, up
        case 2: return sweep(index, 300, 9000, 1.6, Shape::Rise, 3.0); // riser
        case 3: return sweep(index, 8000, 200, 1.3, Shape::Fall, 2.0); // downlifter
        case 4: return impact(index);
        case 5: return reverseSnare(index);
        case 6: return tones(blip, 1, 0.05, 0.5);
        case 7: return tones(twoBleeps, 2, 0.07, 0.5);
        case 8: return crackle(index);
        case 9: return stutter(index);
        case 10: return sweep(index, 400, 4000, 1.0, Shape::Arch, 1.5); // whoosh
        case 11: return metallic();
        case 12: return sonar();
        case 13: return tones(coin, 2, 0.08, 0.5);
        case 14: return staticBurst(index);
        case 15: return tones(fall, 5, 0.06, 0.25);
        case 16: return siren();
        default: return StereoSound(0.1);
    }
}
} // namespace kiv::factory
