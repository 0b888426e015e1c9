/*
 * Produces the raw signal of one oscillator mode, chosen at compile time, before the voice's
 * filter and drive. An instance is built for a span, then edits sets the values that follow from
 * the two edits, and pitch turns a frequency into phase increments, delays and steps; pitch reads
 * what edits stored, so edits comes first. Sound then comes either from tick, one sample per call,
 * or from fill, a run at once for some modes. What moves from sample to sample stays outside the
 * object, in the State and the CombDelay passed in, so tick and fill can take over from each
 * other.
 */
#pragma once

#include "synth/FastMath.h"
#include "synth/PcmWave.h"
#include "synth/VoiceSpan.h"
#include "synth/Waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

// Internal to the synth library, included by the span loops alone.
namespace kiv::synth
{
// The oscillator of mode M: constants of the span, values that follow from the edits and
// the pitch, and one sample (tick).
template <int M>
struct VoiceSpan::Oscillator
{
    double sampleRate;
    int wave;
    int shape = 0;
    int group = 0;
    int sub = 0;
    // Partner count of mode 3, from 3 to 6, so it fits the six slots of phases and increment; it
    // stays 0 in the other modes.
    int voices = 0;

    Voice::Ratios r;
    int edit1 = 0;
    double q = 0.0;
    // Cycles per sample for each phase, held to 0 to 0.49 by step.
    std::array<double, 6> increment {};
    int combDelay = 2;
    double formant1 = 0.0;
    double formant2 = 0.0;
    double formantRatio1 = 0.0;
    double formantRatio2 = 0.0;
    double holdPeriod = 0.0;
    double noiseBlend = 0.0;
    double fold = 0.0;

    const float* pcmData = nullptr;
    std::uint32_t pcmFrames = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    bool looped = false;
    double rootFrequency = 0.0;
    double pcmRate = 0.0;
    double pcmStep = 0.0;
    bool pcmMoves = false;

    // Takes only what the patch's wave number and the PCM wave fix. The increments are still zero
    // afterwards, so edits and pitch must both run before the first sample.
    explicit Oscillator(const Voice& v) : sampleRate(v.sampleRate), wave(v.patch.wave)
    {
        if constexpr (M == 0 || M == 2 || M == 5 || M == 7 || M == 9)
            shape = std::clamp(wave, 0, 3);
        // Mode 10 accepts one shape more than the modes above. Shape 4 is the one noiseFree rules
        // out, and fill would render it as a saw.
        if constexpr (M == 10)
            shape = std::clamp(wave, 0, 4);
        if constexpr (M == 1 || M == 4 || M == 6)
        {
            group = groupShapeOf(wave);
            sub = subShapeOf(wave);
        }
        if constexpr (M == 3)
        {
            // One wave number carries two choices: wave 6 gives 6 % 4 + 3 = 5 partners and shape 6
            // / 4 = 1, the square.
            const int w = std::clamp(wave, 0, 15);
            voices = w % 4 + 3;
            shape = w / 4;
        }
        if constexpr (M == 13 || M == 14)
        {
            const PcmWave* pcm = v.pcmWave;
            // If any of these tests fails, pcmData stays null. pcmSample then returns 0, and pitch
            // skips its division by a rootFrequency that is still 0.
            if (pcm != nullptr && pcm->data != nullptr && pcm->frameCount != 0)
            {
                // The pointer is borrowed, not a copy of the frames, so the wave data must outlive
                // this object.
                pcmData = pcm->data;
                pcmFrames = pcm->frameCount;
                loopStart = pcm->loopStart;
                loopEnd = pcm->loopEnd;
                // A loop counts only if it is not empty and ends within the data. pcmSample relies
                // on this for a loop length above zero.
                looped = loopStart < loopEnd && loopEnd <= pcmFrames;
                // Key 69 is 440 Hz and twelve keys make an octave, so key 57 gives 440 * 2^-1 =
                // 220 Hz.
                rootFrequency = 440.0 * std::exp2((pcm->rootKey - 69) / 12.0);
                pcmRate = pcm->sampleRate;
            }
        }
    }

    // At 48000 Hz, 480 Hz gives 0.01, while 30000 Hz would give 0.625 and is held at 0.49. Staying
    // below 1 matters because advance subtracts 1 only once per step.
    double step(double f) const { return std::clamp(f / sampleRate, 0.0, 0.49); }

    // Modes whose oscillator can render a stretch of samples ahead of the rest of the
    // voice, in loops of one kind of operation that GCC vectorises. The filter and drive
    // then read them back. This needs a pitch that holds still, and no noise, whose draws
    // would otherwise come out of order with the modulation's.
    static constexpr bool fillsAhead = M == 2 || M == 3 || M == 9 || M == 10 || M == 11;
    // Upper limit for n in fill and phaseRuns, since each row of Reads has exactly this many
    // entries.
    static constexpr int aheadLength = stretch;
    // The run-time half of the condition for fill, to be asked together with fillsAhead, which
    // knows the mode but not the shape.
    bool noiseFree() const { return M != 10 || shape != 4; }

    using Reads = std::array<std::array<double, aheadLength>, 6>;

    // Reads the first K partners' phases at each of n samples, moving each on by its
    // increment after each read; all in one loop, so that their chains of additions from
    // sample to sample overlap rather than follow one another. Given modReads, the
    // modulation phase (which moves on in the same way) rides along, read but not kept:
    // the span loop carries it itself.
    template <std::size_t K>
    void phaseRuns(State& s, Reads& read, int n, double modStep, double* modReads) const
    {
        std::array<double, K> phase;
        for (std::size_t k = 0; k < K; ++k)
            phase[k] = s.phases[k];
        double modPhase = s.modPhase;
        const auto step = [&](int i)
        {
            for (std::size_t k = 0; k < K; ++k)
                read[k][static_cast<std::size_t>(i)] = advance(phase[k], increment[k]);
        };
        if (modReads != nullptr)
            for (int i = 0; i < n; ++i)
            {
                step(i);
                modReads[i] = advance(modPhase, modStep);
            }
        else
            for (int i = 0; i < n; ++i)
                step(i);
        // Written back so that the next run, or tick, carries on from the phase after the last
        // sample. Phases from K upwards are left untouched.
        for (std::size_t k = 0; k < K; ++k)
            s.phases[k] = phase[k];
    }

    // Turns a partner count known only at run time into the template argument. Mode 2 passes 4 and
    // mode 3 passes 3 to 6, so the default case stands for exactly 6.
    void phaseRuns(State& s, Reads& read, int n, std::size_t partners, double modStep, double* modReads) const
    {
        switch (partners)
        {
            case 3: phaseRuns<3>(s, read, n, modStep, modReads); break;
            case 4: phaseRuns<4>(s, read, n, modStep, modReads); break;
            case 5: phaseRuns<5>(s, read, n, modStep, modReads); break;
            default: phaseRuns<6>(s, read, n, modStep, modReads); break;
        }
    }

    // Sets (or adds to) out[i] the plain shape of read[i], for a shape without noise.
    template <bool Add>
    static void shapeRun(int form, const double* read, double* out, int n)
    {
        // The shape is chosen once, outside the loop, so each shape gets a loop of its own without
        // a branch per sample.
        const auto apply = [&](auto shapeOf)
        {
            for (int i = 0; i < n; ++i)
                out[i] = Add ? out[i] + shapeOf(read[i]) : shapeOf(read[i]);
        };
        switch (form)
        {
            case 1: apply(squareShape); break;
            case 2: apply(triangleShape); break;
            case 3: apply(sineShape); break;
            default: apply(sawShape); break;
        }
    }

    // n samples of tick into out, with the same operations in the same order per sample:
    // each partner's phase run first, then its shape over the run, summed in tick's order.
    void fill(State& s, CombDelay& delay, double* out, int n, double modStep, double* modReads)
    {
        static_assert(fillsAhead);
        // Left uninitialised: phaseRuns fills the first n entries of the rows in use, and nothing
        // beyond those is read.
        Reads reads;
        if constexpr (M == 2 || M == 3)
        {
            const std::size_t partners = M == 2 ? 4 : static_cast<std::size_t>(voices);
            phaseRuns(s, reads, n, partners, modStep, modReads);
            // The sum starts from 0.0 as it does in tick, so the additions round in the same way.
            std::fill(out, out + n, 0.0);
            for (std::size_t k = 0; k < partners; ++k)
                shapeRun<true>(shape, reads[k].data(), out, n);
            for (int i = 0; i < n; ++i)
                out[i] = M == 2 ? out[i] * 0.25 : out[i] / voices;
        }
        if constexpr (M == 9)
        {
            phaseRuns<3>(s, reads, n, modStep, modReads);
            // The first partner sets out and the other two add to it, which matches a + b + c in
            // tick; nothing needs clearing first.
            shapeRun<false>(shape, reads[0].data(), out, n);
            shapeRun<true>(shape, reads[1].data(), out, n);
            shapeRun<true>(shape, reads[2].data(), out, n);
            for (int i = 0; i < n; ++i)
                out[i] = out[i] / 3.0;
        }
        if constexpr (M == 10)
        {
            phaseRuns<1>(s, reads, n, modStep, modReads);
            shapeRun<false>(shape, reads[0].data(), out, n);
            // The comb keeps its own history, so it is fed strictly in sample order, one call per
            // sample, in place over the excitation.
            for (int i = 0; i < n; ++i)
                out[i] = delay.processDelayed(out[i], combDelay, q);
        }
        if constexpr (M == 11)
        {
            phaseRuns<1>(s, reads, n, modStep, modReads);
            const auto& read = reads[0];
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                out[i] = 0.5 * (sineShape(read[i] * formantRatio1) + sineShape(read[i] * formantRatio2));
        }
    }

    // What follows from the edits: once per span unless the modulation moves them.
    void edits(Voice& v, int e1, int e2)
    {
        // Stored for pitch, which multiplies the frequency by these ratios. After new edits, pitch
        // must run again or the increments keep the old ratios.
        r = v.ratiosFor(e1, e2);
        edit1 = e1;
        q = std::clamp(e1 / 127.0, 0.0, 1.0);
        if constexpr (M == 11)
        {
            formant1 = 500.0 + 4.0 * e2;
            formant2 = 1300.0 + 12.0 * e1 + 5.0 * e2;
        }
        if constexpr (M == 12)
        {
            // Counted in samples: e1 of 2 holds each random value for 101 samples, and zero or a
            // negative e1 gives 1, a new value on every sample.
            holdPeriod = std::max(0, e1) * 50.0 + 1.0;
            // Runs from 0 at e2 = -63 through 0.5 at e2 = 0 to 1 at e2 = 63.
            noiseBlend = std::clamp((e2 + 63) / 126.0, 0.0, 1.0);
        }
        if constexpr (M == 14)
            fold = std::clamp(e2 / 127.0, 0.0, 1.0);
    }

    // What follows from the oscillator's frequency (and the ratios of the edits): once per
    // span unless glide or modulation moves the pitch.
    void pitch(double f)
    {
        if constexpr (M == 0 || M == 1 || M == 4 || M == 6 || M == 8)
        {
            increment[0] = step(f);
            increment[1] = step(f * r.signedRatio);
        }
        if constexpr (M == 2)
            for (std::size_t n = 0; n < 4; ++n)
                increment[n] = step(f * r.chord[n]);
        if constexpr (M == 3)
            for (std::size_t j = 0; j < static_cast<std::size_t>(voices); ++j)
                increment[j] = step(f * r.unison[j]);
        if constexpr (M == 5)
        {
            increment[0] = step(f);
            increment[1] = step(f * r.upwardRatio);
        }
        if constexpr (M == 7)
        {
            increment[0] = step(f);
            increment[1] = step(0.25 * f * r.wideRatio);
        }
        if constexpr (M == 9)
        {
            increment[0] = step(f);
            increment[1] = step(0.25 * f * r.secondOfThree);
            increment[2] = step(0.25 * f * r.wideRatio);
        }
        if constexpr (M == 10 || M == 11)
            increment[0] = step(f);
        if constexpr (M == 10 || M == 13 || M == 15)
            combDelay = CombDelay::delayFor(f * r.upwardRatio, sampleRate);
        if constexpr (M == 11)
        {
            // The floor of 50 Hz bounds the ratios. With formant1 at 500, a 100 Hz pitch gives a
            // ratio of 5, so the sine runs five times per cycle and sounds at 500 Hz; a 25 Hz
            // pitch gives 10 instead of 20.
            const double base = std::max(f, 50.0);
            formantRatio1 = formant1 / base;
            formantRatio2 = formant2 / base;
        }
        if constexpr (M == 13 || M == 14)
        {
            if (pcmData != nullptr)
            {
                // Source frames per output sample: 880 Hz from a 440 Hz root, with data at 22050
                // Hz and output at 44100 Hz, gives 2 * 0.5 = 1.
                pcmStep = f / rootFrequency * pcmRate / sampleRate;
                // A step that is infinite, NaN, zero or negative leaves the read position where it
                // is, so it cannot spoil the position kept in State.
                pcmMoves = std::isfinite(pcmStep) && pcmStep > 0.0;
            }
        }
    }

    double pcmSample(State& s) const
    {
        // Written as a negated "less than" so that a NaN position also returns silence, before the
        // cast to an integer below. A wave without a loop stays silent once it has run past its
        // last frame.
        if (pcmData == nullptr || ! (s.pcmPosition < pcmFrames))
            return 0.0;

        const auto index = static_cast<std::uint32_t>(s.pcmPosition);
        const double t = s.pcmPosition - index;
        // At the last frame the neighbour is that frame itself, so the interpolation does not read
        // past the data.
        const std::uint32_t nextIndex = std::min(index + 1, pcmFrames - 1);
        const double value = pcmData[index] * (1.0 - t) + pcmData[nextIndex] * t;
        if (pcmMoves)
            s.pcmPosition += pcmStep;
        if (looped && s.pcmPosition >= loopEnd)
        {
            const double loopLength = loopEnd - loopStart;
            // fmod copes with a step longer than the loop: with a loop from 100 to 110, position
            // 123.5 becomes 100 + 3.5 = 103.5, keeping the fraction.
            s.pcmPosition = loopStart + std::fmod(s.pcmPosition - loopStart, loopLength);
        }
        return value;
    }

    // Each call moves the mode's state on by one sample, so it must be called exactly once per
    // output sample. Only mode 15 uses input.
    double tick(State& s, CombDelay& delay, double input)
    {
        auto& ph = s.phases;
        Random& random = s.random;
        if constexpr (M == 0)
        {
            // Two oscillators in unison from the same phase give the same sample: worked
            // out once (the shapes here draw no noise).
            const bool twin = increment[0] == increment[1] && ph[0] == ph[1];
            const double a = waveform(shape, edit1, advance(ph[0], increment[0]), random);
            if (twin)
            {
                // The second phase is moved along too, so the pair still matches on the next
                // sample.
                ph[1] = ph[0];
                return 0.5 * (a + a);
            }
            const double b = waveform(shape, edit1, advance(ph[1], increment[1]), random);
            return 0.5 * (a + b);
        }
        if constexpr (M == 1)
        {
            // The two shapes are read in separate statements because both are handed the same
            // random generator, and the order of draws must be fixed.
            const double g = plainShape(group, advance(ph[0], increment[0]), random);
            const double b = plainShape(sub, advance(ph[1], increment[1]), random);
            return (1.0 - q) * g + q * b;
        }
        if constexpr (M == 2)
        {
            double sum = 0.0;
            for (std::size_t n = 0; n < 4; ++n)
                sum += plainShape(shape, advance(ph[n], increment[n]), random);
            return sum * 0.25;
        }
        if constexpr (M == 3)
        {
            double sum = 0.0;
            for (std::size_t j = 0; j < static_cast<std::size_t>(voices); ++j)
                sum += plainShape(shape, advance(ph[j], increment[j]), random);
            return sum / voices;
        }
        if constexpr (M == 4)
        {
            const double a = plainShape(group, advance(ph[0], increment[0]), random);
            const double b = plainShape(sub, advance(ph[1], increment[1]), random);
            // At q = 0 this is a alone, at q = 1 the product of both oscillators.
            return (1.0 - q) * a + q * a * b;
        }
        if constexpr (M == 5)
        {
            const double out = waveform(shape, edit1, ph[1], random);
            const double master = ph[0];
            advance(ph[0], increment[0]);
            advance(ph[1], increment[1]);
            // Increments are never negative, so a phase lower than before means the master has
            // wrapped: 0.8 plus 0.3 becomes 0.1. The second phase then restarts, which is heard
            // from the next sample, as out was read before the move.
            if (ph[0] < master)
                ph[1] = 0.0;
            return out;
        }
        if constexpr (M == 6)
        {
            const double modulator = plainShape(sub, advance(ph[1], increment[1]), random);
            const double phase = advance(ph[0], increment[0]) + q * modulator * 0.5;
            // The shifted phase may leave 0 to 1, and subtracting the floor brings it back: -0.2
            // becomes 0.8. The shift is not stored, so the carrier's own phase keeps its pitch.
            return plainShape(group, phase - std::floor(phase), random);
        }
        if constexpr (M == 7)
        {
            const double modulator = sineShape(advance(ph[1], increment[1]));
            const double phase = advance(ph[0], increment[0]) + q * modulator * 0.5;
            return plainShape(shape, phase - std::floor(phase), random);
        }
        if constexpr (M == 8)
        {
            const double saw = sawShape(advance(ph[0], increment[0]));
            const double triangle = triangleShape(advance(ph[1], increment[1]));
            const double x = (saw + triangle) * 0.5 * (10.0 * q + 1.0);
            return (wave & 1) == 0 ? fastmath::tanh(x) : fastmath::sin(x);
        }
        if constexpr (M == 9)
        {
            const double a = plainShape(shape, advance(ph[0], increment[0]), random);
            const double b = plainShape(shape, advance(ph[1], increment[1]), random);
            const double c = plainShape(shape, advance(ph[2], increment[2]), random);
            return (a + b + c) / 3.0;
        }
        if constexpr (M == 10)
        {
            const double excitation = plainShape(shape, advance(ph[0], increment[0]), random);
            return delay.processDelayed(excitation, combDelay, q);
        }
        if constexpr (M == 11)
        {
            const double p = advance(ph[0], increment[0]);
            return 0.5 * (sineShape(p * formantRatio1) + sineShape(p * formantRatio2));
        }
        if constexpr (M == 12)
        {
            // Compared with >= so that a period shortened by the modulation takes effect at once,
            // even if the counter is already beyond it.
            if (s.holdCounter >= holdPeriod)
            {
                s.randomHold = random.next();
                s.holdCounter = 0.0;
            }
            s.holdCounter += 1.0;
            s.noiseSmooth += (s.randomHold - s.noiseSmooth) * 0.06;
            // Blends the smoothed value with what the smoothing removed. At a blend of 0.5 the
            // smoothed parts cancel, leaving half the held value.
            return (1.0 - noiseBlend) * s.noiseSmooth + noiseBlend * (s.randomHold - s.noiseSmooth);
        }
        if constexpr (M == 13)
            return delay.processDelayed(pcmSample(s), combDelay, q);
        if constexpr (M == 14)
        {
            const double x = pcmSample(s);
            // With fold at 0 the sine term vanishes, leaving tanh of x at a gain of 1 to 13 set by
            // q.
            return fastmath::tanh(fastmath::sin(std::numbers::pi * x * (5.0 * fold + 1.0)) * fold
                                  + x * (12.0 * q + 1.0));
        }
        if constexpr (M == 15)
            return delay.processDelayed(input, combDelay, q);
        return 0.0;
    }
};
} // namespace kiv::synth
