/*
 * Produces one raw oscillator sample for the patch's mode from a pitch, two edit values and an
 * input sample. The oscillator method fetches frequency ratios from a cache, steps the phases it
 * needs through advance, and shapes or combines the results; two modes read the PCM wave instead,
 * and three feed the comb delay. Phases, random generator, held noise value, wave position and
 * delay line all live in the voice, so each call moves them on and must happen once per sample.
 */
#include "synth/ChordTable.h"
#include "synth/FastMath.h"
#include "synth/Patch.h"
#include "synth/PcmWave.h"
#include "synth/Voice.h"
#include "synth/Waveforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::synth
{
// Returns the cached ratios while mode, wave and both edits are unchanged, which spares the exp2
// calls on most samples of a steady note. The initial mode of -1 makes the first call miss.
// Anything new that a ratio depends on must join this key.
const Voice::Ratios& Voice::ratiosFor(int e1, int e2)
{
    Ratios& r = ratios;
    if (r.mode == patch.mode && r.wave == patch.wave && r.edit1 == e1 && r.edit2 == e2)
        return r;

    r.mode = patch.mode;
    r.wave = patch.wave;
    r.edit1 = e1;
    r.edit2 = e2;
    r.signedRatio = std::exp2(signedInterval(e2));
    r.upwardRatio = std::exp2(upwardInterval(e2));
    r.wideRatio = std::exp2(wideInterval(e2));
    const double q = std::clamp(e1 / 127.0, 0.0, 1.0);
    r.secondOfThree = r.secondOfThree;

    if (patch.mode == static_cast<std::uint8_t>(Mode::Chord))
    {
        const auto& chord = chordIntervals[static_cast<std::size_t>(std::clamp(e1, 0, 15))];
        const int octave = std::clamp(e2, -3, 3);
        r.chord[0] = std::exp2(chord[0] / 12.0);
        // The octave shift moves the upper three notes and leaves the first in place: an interval
        // of 7 with octave 1 gives 2^(19/12), about 2.997.
        for (std::size_t n = 1; n < 4; ++n)
            r.chord[n] = std::exp2((12 * octave + chord[n]) / 12.0);
    }
    if (patch.mode == static_cast<std::uint8_t>(Mode::Unison))
    {
        // Gives 3 to 6 oscillators, which is as many as the unison and phase arrays hold.
        const int count = std::clamp(patch.wave, 0, 15) % 4 + 3;
        const double spreadCents = 35.0 * q + 0.2;
        const double centre = (count - 1) * 0.5;
        // The spread is the gap between neighbours, centred on the pitch: five oscillators at edit
        // 1 = 127 sit at -70.4, -35.2, 0, 35.2 and 70.4 cents.
        for (int j = 0; j < count; ++j)
            r.unison[static_cast<std::size_t>(j)] = std::exp2((j - centre) * spreadCents / 1200.0);
        // Only the first oscillator takes the interval of edit 2.
        r.unison[0] *= r.signedRatio;
    }
    return r;
}

// Returns the phase before the step and keeps the stored one in 0..1. The step is held to 0.49, so
// one subtraction is enough to wrap: 0.9 with a step of 0.2 returns 0.9 and stores 0.1.
double Voice::advance(int index, double f)
{
    double& phase = phases[static_cast<std::size_t>(index)];
    const double read = phase;
    phase += std::clamp(f / sampleRate, 0.0, 0.49);
    if (phase >= 1.0)
        phase -= 1.0;
    return read;
}

double Voice::oscillator(double f, int e1, int e2, double input)
{
    const double q = std::clamp(e1 / 127.0, 0.0, 1.0);
    const int w = patch.wave;
    const Ratios& r = ratiosFor(e1, e2);

    switch (patch.mode)
    {
        case 0:
        {
            const int shape = std::clamp(w, 0, 3);
            // The two calls share one random generator; separate statements keep their order
            // fixed.
            const double a = waveform(shape, e1, advance(0, f), random);
            const double b = waveform(shape, e1, advance(1, f * r.signedRatio), random);
            return 0.5 * (a + b);
        }
        case 1:
        {
            const double group = groupShape(w, advance(0, f), random);
            const double sub = subShape(w, advance(1, f * r.signedRatio), random);
            return (1.0 - q) * group + q * sub;
        }
        case 2:
        {
            const int shape = std::clamp(w, 0, 3);
            double sum = 0.0;
            for (int n = 0; n < 4; ++n)
                sum += plainShape(shape, advance(n, f * r.chord[static_cast<std::size_t>(n)]), random);
            return sum * 0.25;
        }
        case 3:
        {
            const int wave = std::clamp(w, 0, 15);
            // Must match the count used in ratiosFor. Wave 6, for instance, gives five oscillators
            // of shape 1.
            const int count = wave % 4 + 3;
            const int shape = wave / 4;
            double sum = 0.0;
            for (int j = 0; j < count; ++j)
                sum += plainShape(shape, advance(j, f * r.unison[static_cast<std::size_t>(j)]), random);
            return sum / count;
        }
        case 4:
        {
            const double a = groupShape(w, advance(0, f), random);
            const double b = subShape(w, advance(1, f * r.signedRatio), random);
            // Equals a * ((1 - q) + q * b), so edit 1 fades from the plain first shape to the
            // product of both.
            return (1.0 - q) * a + q * a * b;
        }
        case 5:
        {
            // The output uses the phases from before the step. When the master wraps, seen as a
            // phase lower than before, the second oscillator restarts at 0, so its shape repeats
            // at the master's pitch.
            const double slave = phases[1];
            const double out = waveform(std::clamp(w, 0, 3), e1, slave, random);
            const double master = phases[0];
            advance(0, f);
            advance(1, f * r.upwardRatio);
            if (phases[0] < master)
                phases[1] = 0.0;
            return out;
        }
        case 6:
        {
            const double modulator = subShape(w, advance(1, f * r.signedRatio), random);
            const double phase = advance(0, f) + q * modulator * 0.5;
            // The shifted phase can leave 0..1 on either side; floor brings -0.2 back to 0.8. The
            // stored phase stays unmodulated, so the pitch does not drift.
            return groupShape(w, phase - std::floor(phase), random);
        }
        case 7:
        {
            const double modulator = sineShape(advance(1, 0.25 * f * r.wideRatio));
            const double phase = advance(0, f) + q * modulator * 0.5;
            return plainShape(std::clamp(w, 0, 3), phase - std::floor(phase), random);
        }
        case 8:
        {
            const double saw = sawShape(advance(0, f));
            const double triangle = triangleShape(advance(1, f * r.signedRatio));
            // Edit 1 raises the gain from 1 to 11 ahead of the shaper; even waves saturate through
            // tanh, odd ones fold through sin.
            const double x = (saw + triangle) * 0.5 * (10.0 * q + 1.0);
            return (w & 1) == 0 ? fastmath::tanh(x) : fastmath::sin(x);
        }
        case 9:
        {
            const int shape = std::clamp(w, 0, 3);
            const double a = plainShape(shape, advance(0, f), random);
            const double b = plainShape(shape, advance(1, 0.25 * f * r.secondOfThree), random);
            const double c = plainShape(shape, advance(2, 0.25 * f * r.wideRatio), random);
            return (a + b + c) / 3.0;
        }
        case 10:
        {
            const double excitation = plainShape(std::clamp(w, 0, 4), advance(0, f), random);
            return delay.process(excitation, f * r.upwardRatio, q, sampleRate);
        }
        case 11:
        {
            // Each sine runs at f1 or f2 and restarts with every pitch period: at f = 100 and edit
            // 2 = 0, the first makes five cycles per period. The floor of 50 Hz keeps the ratios
            // bounded when the pitch nears 0.
            const double f1 = 500.0 + 4.0 * e2;
            const double f2 = 1300.0 + 12.0 * e1 + 5.0 * e2;
            const double base = std::max(f, 50.0);
            const double p = advance(0, f);
            // The ratios are what the span form works out once per pitch.
            return 0.5 * (sineShape(p * (f1 / base)) + sineShape(p * (f2 / base)));
        }
        case 12:
        {
            // The held value lasts 50 samples per step of edit 1, plus one: 101 samples at 2, a
            // new value every sample at 0.
            const double period = std::max(0, e1) * 50.0 + 1.0;
            if (holdCounter >= period)
            {
                randomHold = random.next();
                holdCounter = 0.0;
            }
            holdCounter += 1.0;
            noiseSmooth += (randomHold - noiseSmooth) * 0.06;
            const double b = std::clamp((e2 + 63) / 126.0, 0.0, 1.0);
            // Edit 2 fades from the smoothed noise at -63 to what the smoothing removed at +63.
            return (1.0 - b) * noiseSmooth + b * (randomHold - noiseSmooth);
        }
        case 13: return delay.process(pcmSample(f), f * r.upwardRatio, q, sampleRate);
        case 14:
        {
            const double x = pcmSample(f);
            const double b = std::clamp(e2 / 127.0, 0.0, 1.0);
            // At edit 2 = 0 the sine term vanishes and only the tanh drive is left, with a gain of
            // 1 to 13 set by edit 1.
            return fastmath::tanh(fastmath::sin(std::numbers::pi * x * (5.0 * b + 1.0)) * b + x * (12.0 * q + 1.0));
        }
        case 15: return delay.process(input, f * r.upwardRatio, q, sampleRate);
        default: return 0.0;
    }
}

double Voice::pcmSample(double f)
{
    const PcmWave* wave = pcmWave;
    // The negated comparison also catches a NaN position, and it keeps the cast below in range. A
    // wave without a loop gives 0 once it has run out.
    if (wave == nullptr || wave->data == nullptr || wave->frameCount == 0 || ! (pcmPosition < wave->frameCount))
        return 0.0;

    const auto index = static_cast<std::uint32_t>(pcmPosition);
    const double t = pcmPosition - index;
    // The last frame is blended with itself, so nothing past the end is read.
    const std::uint32_t nextIndex = std::min(index + 1, wave->frameCount - 1);
    const double value = wave->data[index] * (1.0 - t) + wave->data[nextIndex] * t;

    const double rootFrequency = 440.0 * std::exp2((wave->rootKey - 69) / 12.0);
    // Frames per output sample: at 880 Hz, a wave with root key 69 recorded at 22050 Hz moves 1
    // frame per sample at 44100 Hz.
    const double step = f / rootFrequency * wave->sampleRate / sampleRate;
    // A wave with an absurd rate or root key holds its position rather than jump away.
    if (std::isfinite(step) && step > 0.0)
        pcmPosition += step;

    if (wave->loopStart < wave->loopEnd && wave->loopEnd <= wave->frameCount && pcmPosition >= wave->loopEnd)
    {
        const double loopLength = wave->loopEnd - wave->loopStart;
        // fmod copes with a step longer than the loop: with a loop from 100 to 300, position 730.5
        // becomes 130.5.
        pcmPosition = wave->loopStart + std::fmod(pcmPosition - wave->loopStart, loopLength);
    }
    return value;
}
} // namespace kiv::synth
