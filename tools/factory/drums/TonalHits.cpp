/*
 * Renders the pitched one-shots chosen by index. The switch at the end hands literal settings to
 * one of several small synthesizers, and each of those sizes a StereoSound from its envelope
 * times, then fills it frame by frame from oscillators, strings or modes advanced once per frame.
 * Order matters inside those loops, because phases, filters and noise sources carry state from one
 * frame to the next. Nothing is shared between calls, and the noise seeds come from the index
 * alone.
 */
#include "tools/factory/drums/TonalHits.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Formants.h"
#include "tools/factory/dsp/KarplusString.h"
#include "tools/factory/dsp/Modal.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Pitch.h"
#include "tools/factory/dsp/Saturation.h"

#include <array>
#include <vector>

namespace kiv::factory
{
namespace
{
// Gives each hit a block of 16 seeds, so salts must stay within 0 to 15. Hit 10 with salts 2 to 6
// gets 9162 to 9166, and hit 11 starts at 9176.
std::uint64_t seedFor(int index, int salt)
{
    return 9000 + static_cast<std::uint64_t>(index) * 16 + static_cast<std::uint64_t>(salt);
}

StereoSound boom(double note, double hold, double decay, double drv)
{
    // Runs slightly past the -60 dB point. With hold 0.15 and decay 1.2 this gives 1.46 s, ending
    // near -65 dB.
    StereoSound sound(hold + decay * 1.05 + 0.05);
    Phase p;
    const double hz = noteHz(note);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double f = glide(t, hz * 2.2, hz, 0.03);
        sound.add(i, drive(sineAt(p.advance(f)) * holdDecay(t, hold, decay), drv));
    }
    return sound;
}

// Filled by position in renderTonalHit, and nearly every field is a double, so reordering them
// would still compile but change the sounds.
struct Stab
{
    std::vector<double> notes;
    // Applied both up and down, so the two saws of a pair lie twice this far apart.
    double detuneCents = 12.0;
    double cutoffFrom = 6000.0;
    // May lie above cutoffFrom, in which case the filter opens instead of closing.
    double cutoffTo = 400.0;
    double filterTau = 0.08;
    double attack = 0.002;
    double decay = 0.6;
    double resonance = 1.2;
    double drv = 1.0;
    double noise = 0.0; // noise burst on the attack (orchestral hits)
    double echoes = 0.0; // level of dotted-eighth echoes at 120 BPM
};

// Detuned saw pairs per note through a low-pass that closes on an envelope.
StereoSound stab(const Stab& s, int index)
{
    const double echoTime = 0.375;
    const int echoCount = s.echoes > 0.0 ? 3 : 0;
    StereoSound dry(s.attack + s.decay * 1.05 + 0.05);
    // Note n owns phases 2n (tuned up, left) and 2n + 1 (tuned down, right).
    std::vector<Phase> phases(s.notes.size() * 2);
    for (std::size_t k = 0; k < phases.size(); ++k)
        phases[k].reset(0.13 * static_cast<double>(k));
    StateVariable left, right;
    WhiteNoise noise(seedFor(index, 0));
    // There are 1200 cents to the octave, so 12 cents gives a factor of about 1.007.
    const double spread = std::exp2(s.detuneCents / 1200.0);
    for (std::size_t i = 0; i < dry.frames(); ++i)
    {
        const double t = timeOf(i);
        double l = 0.0, r = 0.0;
        for (std::size_t n = 0; n < s.notes.size(); ++n)
        {
            const double hz = noteHz(s.notes[n]);
            const double fa = hz * spread, fb = hz / spread;
            l += sawAt(phases[2 * n].advance(fa), fa / sampleRate);
            r += sawAt(phases[2 * n + 1].advance(fb), fb / sampleRate);
        }
        // Keeps a big chord from being louder than a single note. The noise burst is added after
        // this scaling, so its level does not depend on the chord size.
        const double scale = 1.0 / static_cast<double>(s.notes.size());
        const double burst = s.noise * noise.next() * decay60(t, 0.15);
        const double cutoff = glide(t, s.cutoffFrom, s.cutoffTo, s.filterTau);
        left.set(cutoff, s.resonance);
        right.set(cutoff, s.resonance);
        const double env = attackDecay(t, s.attack, s.decay);
        // Narrows the image: with this mid, the left filter receives 0.7 l + 0.3 r and the right
        // one the mirror of that.
        const double mid = (l + r) * 0.5;
        dry.addStereo(i, drive(left.process((mid * 0.6 + l * 0.4) * scale + burst).low * env, s.drv),
                      drive(right.process((mid * 0.6 + r * 0.4) * scale + burst).low * env, s.drv));
    }
    if (echoCount == 0)
        return dry;
    // Leaves room for the last echo to ring out in full: three echoes add 1.125 s.
    StereoSound wet(dry.frames() / sampleRate + echoTime * echoCount);
    wet.mix(dry, 0, 1.0);
    double gain = s.echoes;
    // The gain shrinks geometrically: a level of 0.5 gives echoes at 0.5, 0.25 and 0.125.
    for (int e = 1; e <= echoCount; ++e, gain *= s.echoes)
    {
        // Echoes alternate sides and lose their highs like a tape delay.
        StereoSound echo = dry;
        // Each echo is filtered afresh from the dry sound, at 2500, 1250 and about 833 Hz in turn.
        OnePole dullL(2500.0 / e), dullR(2500.0 / e);
        for (std::size_t i = 0; i < echo.frames(); ++i)
        {
            // Both sides are read before either is written, since each pass derives both outputs
            // from one input channel.
            const double l = dullL.lowpass(echo.left[i]);
            const double r = dullR.lowpass(echo.right[i]);
            // Odd echoes take the right channel and lean right, even ones take the left and lean
            // left; the far side gets 0.3 of the level.
            echo.left[i] = e % 2 ? r * 0.3 : l;
            echo.right[i] = e % 2 ? r : l * 0.3;
        }
        wet.mix(echo, static_cast<std::size_t>(echoTime * e * sampleRate), gain);
    }
    return wet;
}

// Drawbar organ chord: sine harmonics 1, 2, 3, 4, 6, 8 with a key click.
StereoSound organ(const std::vector<double>& notes, double decay, int index)
{
    static constexpr std::array<double, 6> harmonics = { 1, 2, 3, 4, 6, 8 };
    static constexpr std::array<double, 6> levels = { 1.0, 0.8, 0.6, 0.5, 0.3, 0.25 };
    StereoSound sound(decay * 1.05 + 0.05);
    // One phase per note and harmonic, stored note by note: harmonic h of note n is at n * 6 + h.
    std::vector<Phase> phases(notes.size() * harmonics.size());
    WhiteNoise click(seedFor(index, 1));
    Biquad clickBand;
    clickBand.setBandpass(2500.0, 1.0);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        double x = 0.0;
        for (std::size_t n = 0; n < notes.size(); ++n)
            for (std::size_t h = 0; h < harmonics.size(); ++h)
                x += levels[h] * sineAt(phases[n * harmonics.size() + h].advance(noteHz(notes[n]) * harmonics[h]));
        x /= static_cast<double>(notes.size() * 2);
        // Holds for 40% of the decay time and falls over the rest. The 4 ms ramp softens the
        // onset, and the click is added afterwards so that it keeps its edge.
        x = x * holdDecay(t, decay * 0.4, decay * 0.6) * ramp(t, 0.0, 0.004);
        x += clickBand.process(click.next()) * decay60(t, 0.01) * 0.8;
        sound.add(i, x);
    }
    return sound;
}

// Two-operator FM: modulator at a ratio of the carrier with a decaying index.
StereoSound fm(double note, double ratio, double indexStart, double indexDecay, double decay, double pan)
{
    StereoSound sound(decay * 1.05 + 0.05);
    Phase carrier, modulator;
    const double hz = noteHz(note);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double depth = indexStart * decay60(t, indexDecay);
        const double m = sineAt(modulator.advance(hz * ratio));
        // The swing is depth times the modulator's frequency, which makes depth the usual FM
        // index. With ratio 1 and depth 2.5, f runs from -1.5 to 3.5 times hz, so the carrier also
        // steps backwards.
        const double f = hz * (1.0 + depth * m * ratio);
        sound.add(i, sineAt(carrier.advance(f)) * attackDecay(t, 0.001, decay), pan);
    }
    return sound;
}

// The per-cycle factor passed to each string is chosen so that decay * hz cycles multiply to
// 0.001, or -60 dB. At 200 Hz and 0.9 s that is 180 cycles at about 0.962 each.
StereoSound plucks(const std::vector<double>& notes, double decay, int index)
{
    StereoSound sound(decay * 1.05 + 0.05);
    std::vector<KarplusString> strings;
    strings.reserve(notes.size());
    for (std::size_t n = 0; n < notes.size(); ++n)
        strings.emplace_back(noteHz(notes[n]), 0.8, 0.6, std::pow(0.001, 1.0 / (decay * noteHz(notes[n]))),
                             seedFor(index, 2 + static_cast<int>(n)));
    for (std::size_t i = 0; i < sound.frames(); ++i)
        for (std::size_t n = 0; n < strings.size(); ++n)
        {
            // A strum: each string a few milliseconds after the last, spread across the field.
            const std::size_t delay = n * 300;
            // Five notes land at -0.5, -0.25, 0, 0.25 and 0.5. The max avoids dividing by zero for
            // a single note, which sits at -0.5.
            const double pan =
                -0.5 + static_cast<double>(n) / std::max<double>(1.0, static_cast<double>(notes.size() - 1));
            // A string is not advanced before its turn, so its attack is kept whole. The fifth
            // starts 1200 frames in, about 27 ms.
            if (i >= delay)
                sound.add(i, strings[n].next() * 0.5, pan);
        }
    return sound;
}

StereoSound vocal(double note, const Vowel& vowel, double decay, int index)
{
    StereoSound sound(decay * 1.05 + 0.05);
    Phase glottis, vibrato;
    FormantFilter formants(vowel, 10.0);
    WhiteNoise breath(seedFor(index, 7));
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // Vibrato of about 10 cents either way, fading in between 0.1 and 0.3 s so the note starts
        // steady.
        const double f = noteHz(note) * (1.0 + 0.006 * sineAt(vibrato.advance(5.5)) * ramp(t, 0.1, 0.3));
        const double source = sawAt(glottis.advance(f), f / sampleRate) + 0.05 * breath.next();
        sound.add(i, formants.process(source) * attackDecay(t, 0.02, decay));
    }
    return sound;
}

StereoSound subDrop()
{
    StereoSound sound(1.0);
    Phase p;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // Falls by equal musical intervals in equal times: 120 Hz at the start, about 65 Hz at 0.4
        // s, then held at 35 Hz from 0.8 s.
        const double f = 120.0 * std::pow(35.0 / 120.0, std::min(1.0, t / 0.8));
        // The fades come after the drive, so the saturation stays constant through the drop.
        sound.add(i, drive(sineAt(p.advance(f)), 1.2) * ramp(t, 0.0, 0.003) * (1.0 - ramp(t, 0.75, 1.0)));
    }
    return sound;
}

// Each mode is a frequency ratio, a level and a decay. The lowest, an octave under the note, rings
// longest and so sets the length.
StereoSound bell(double note, double decay)
{
    StereoSound sound(decay * 1.05 + 0.05);
    ModalBody<5> body({ { { 0.5, 0.6, decay },
                          { 1.0, 1.0, decay * 0.8 },
                          { 1.19, 0.5, decay * 0.6 },
                          { 1.56, 0.45, decay * 0.45 },
                          { 2.0, 0.4, decay * 0.35 } } });
    for (std::size_t i = 0; i < sound.frames(); ++i)
        sound.add(i, body.next(timeOf(i), noteHz(note)) * ramp(timeOf(i), 0.0, 0.001));
    return sound;
}

// The upper modes die within 0.25 s and leave an almost pure fundamental.
StereoSound marimba(double note)
{
    StereoSound sound(0.9);
    ModalBody<3> body({ { { 1.0, 1.0, 0.8 }, { 3.93, 0.35, 0.25 }, { 9.3, 0.1, 0.08 } } });
    for (std::size_t i = 0; i < sound.frames(); ++i)
        sound.add(i, body.next(timeOf(i), noteHz(note)) * ramp(timeOf(i), 0.0, 0.001));
    return sound;
}
} // namespace

// Must match the cases in renderTonalHit, which run from 0 to 16.
int tonalHitCount() { return 17; }

// An index outside the cases yields a 0.1 s sound with nothing rendered into it.
StereoSound renderTonalHit(int index)
{
    switch (index)
    {
        case 0: return boom(36, 0.15, 1.2, 1.2); // long bass boom, C
        case 1: return boom(36, 0.05, 0.7, 4.0); // driven bass boom, C
        case 2: return stab({ { 36, 48 }, 10, 3000, 200, 0.06, 0.002, 0.45, 2.5, 1.5 }, index); // bass stab
        case 3: return stab({ { 60, 63, 67 }, 14, 7000, 500, 0.10, 0.002, 0.6, 1.5, 1.0 }, index); // minor chord stab
        case 4:
            return stab({ { 60, 64, 67, 71 }, 14, 6000, 600, 0.12, 0.002, 0.7, 1.2, 1.0 }, index); // major seventh stab
        case 5: return organ({ 48, 60, 63, 67 }, 0.6, index); // organ stab
        case 6:
            return stab({ { 48, 55, 60, 64 }, 8, 1200, 3500, 0.08, 0.03, 0.7, 1.0, 1.2 },
                        index); // brass hit, filter opening
        case 7:
            return stab({ { 36, 48, 60, 67, 72 }, 18, 9000, 1500, 0.2, 0.002, 1.1, 0.9, 1.5, 0.4 },
                        index); // orchestral hit
        case 8: return fm(60, 1.0, 2.5, 0.4, 1.3, 0.0); // electric piano hit
        case 9: return bell(72, 1.8); // bell
        case 10: return plucks({ 48, 55, 60, 64, 67 }, 0.9, index); // strummed pluck chord
        // The second note is 15 cents sharp, so with the 30 cent detune the four saws sit at -30,
        // -15, +30 and +45 cents and beat slowly.
        case 11: return stab({ { 36, 36.15 }, 30, 900, 300, 0.3, 0.005, 0.9, 1.0, 2.0 }, index); // reese bass
        case 12: return subDrop();
        case 13: return stab({ { 60, 63, 67, 70 }, 25, 8000, 900, 0.12, 0.002, 0.5, 1.4, 2.5 }, index); // rave stab
        case 14:
            return stab({ { 60, 63, 67 }, 10, 2500, 400, 0.05, 0.002, 0.3, 1.0, 1.0, 0.0, 0.5 },
                        index); // dub chord with echoes
        case 15: return vocal(60, vowelA, 0.8, index); // sung "ah"
        case 16: return marimba(72);
        default: return StereoSound(0.1);
    }
}
} // namespace kiv::factory
