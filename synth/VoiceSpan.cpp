#include "synth/PcmWave.h"
#include "synth/Voice.h"
#include "synth/Waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

// The span form of Voice::render. Each mode gets its own loop, with what stays constant
// over the span (the patch, the derived values, and the pitch when nothing moves it)
// worked out once and the running state held in locals. Every floating-point operation
// is the one render does, in the same order, so the samples match bit for bit.
namespace kiv::synth
{
struct VoiceSpan
{
    // The voice's running state, in locals for the length of a span.
    struct State
    {
        double frequency;
        double time;
        double amp;
        double modPhase;
        double randomHold;
        double pcmPosition;
        double noiseSmooth;
        double holdCounter;
        std::array<double, 6> phases;
        StateVariableFilter filter;
        Random random;
    };

    static State load(const Voice& v)
    {
        return { v.frequency,   v.time,        v.amp,    v.modPhase,    v.randomHold, v.pcmPosition,
                 v.noiseSmooth, v.holdCounter, v.phases, v.filterState, v.random };
    }

    static void store(Voice& v, const State& s)
    {
        v.frequency = s.frequency;
        v.time = s.time;
        v.amp = s.amp;
        v.modPhase = s.modPhase;
        v.randomHold = s.randomHold;
        v.pcmPosition = s.pcmPosition;
        v.noiseSmooth = s.noiseSmooth;
        v.holdCounter = s.holdCounter;
        v.phases = s.phases;
        v.filterState = s.filter;
        v.random = s.random;
    }

    // Reads a phase, then moves it on by an increment worked out beforehand.
    static double advance(double& phase, double increment)
    {
        const double read = phase;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return read;
    }

    template <int M>
    struct Oscillator;

    // What may change from one sample to the next within a span: nothing that the
    // oscillator works out from its pitch and edits, the pitch alone, or the edits too.
    enum class Motion
    {
        None,
        Pitch,
        Edits
    };

    template <int M, Motion Moves>
    static int run(Voice& v, const float* input, dsp::Stereo* out, int count);

    static int perSample(Voice& v, const float* input, dsp::Stereo* out, int count);
};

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
    int voices = 0;

    Voice::Ratios r;
    int edit1 = 0;
    double q = 0.0;
    std::array<double, 6> increment {};
    int combDelay = 2;
    double formant1 = 0.0;
    double formant2 = 0.0;
    double formantBase = 0.0;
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

    explicit Oscillator(const Voice& v) : sampleRate(v.sampleRate), wave(v.patch.wave)
    {
        if constexpr (M == 0 || M == 2 || M == 5 || M == 7 || M == 9)
            shape = std::clamp(wave, 0, 3);
        if constexpr (M == 10)
            shape = std::clamp(wave, 0, 4);
        if constexpr (M == 1 || M == 4 || M == 6)
        {
            group = groupShapeOf(wave);
            sub = subShapeOf(wave);
        }
        if constexpr (M == 3)
        {
            const int w = std::clamp(wave, 0, 15);
            voices = w % 4 + 3;
            shape = w / 4;
        }
        if constexpr (M == 13 || M == 14)
        {
            const PcmWave* pcm = v.pcmWave;
            if (pcm != nullptr && pcm->data != nullptr && pcm->frameCount != 0)
            {
                pcmData = pcm->data;
                pcmFrames = pcm->frameCount;
                loopStart = pcm->loopStart;
                loopEnd = pcm->loopEnd;
                looped = loopStart < loopEnd && loopEnd <= pcmFrames;
                rootFrequency = 440.0 * std::exp2((pcm->rootKey - 69) / 12.0);
                pcmRate = pcm->sampleRate;
            }
        }
    }

    double step(double f) const { return std::clamp(f / sampleRate, 0.0, 0.49); }

    // What follows from the edits: once per span unless the modulation moves them.
    void edits(Voice& v, int e1, int e2)
    {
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
            holdPeriod = std::max(0, e1) * 50.0 + 1.0;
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
            formantBase = std::max(f, 50.0);
        if constexpr (M == 13 || M == 14)
        {
            if (pcmData != nullptr)
            {
                pcmStep = f / rootFrequency * pcmRate / sampleRate;
                pcmMoves = std::isfinite(pcmStep) && pcmStep > 0.0;
            }
        }
    }

    double pcmSample(State& s) const
    {
        if (pcmData == nullptr || ! (s.pcmPosition < pcmFrames))
            return 0.0;

        const auto index = static_cast<std::uint32_t>(s.pcmPosition);
        const double t = s.pcmPosition - index;
        const std::uint32_t nextIndex = std::min(index + 1, pcmFrames - 1);
        const double value = pcmData[index] * (1.0 - t) + pcmData[nextIndex] * t;
        if (pcmMoves)
            s.pcmPosition += pcmStep;
        if (looped && s.pcmPosition >= loopEnd)
        {
            const double loopLength = loopEnd - loopStart;
            s.pcmPosition = loopStart + std::fmod(s.pcmPosition - loopStart, loopLength);
        }
        return value;
    }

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
                ph[1] = ph[0];
                return 0.5 * (a + a);
            }
            const double b = waveform(shape, edit1, advance(ph[1], increment[1]), random);
            return 0.5 * (a + b);
        }
        if constexpr (M == 1)
        {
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
            return (1.0 - q) * a + q * a * b;
        }
        if constexpr (M == 5)
        {
            const double out = waveform(shape, edit1, ph[1], random);
            const double master = ph[0];
            advance(ph[0], increment[0]);
            advance(ph[1], increment[1]);
            if (ph[0] < master)
                ph[1] = 0.0;
            return out;
        }
        if constexpr (M == 6)
        {
            const double modulator = plainShape(sub, advance(ph[1], increment[1]), random);
            const double phase = advance(ph[0], increment[0]) + q * modulator * 0.5;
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
            return (wave & 1) == 0 ? std::tanh(x) : std::sin(x);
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
            return 0.5 * (sineShape(p * formant1 / formantBase) + sineShape(p * formant2 / formantBase));
        }
        if constexpr (M == 12)
        {
            if (s.holdCounter >= holdPeriod)
            {
                s.randomHold = random.next();
                s.holdCounter = 0.0;
            }
            s.holdCounter += 1.0;
            s.noiseSmooth += (s.randomHold - s.noiseSmooth) * 0.06;
            return (1.0 - noiseBlend) * s.noiseSmooth + noiseBlend * (s.randomHold - s.noiseSmooth);
        }
        if constexpr (M == 13)
            return delay.processDelayed(pcmSample(s), combDelay, q);
        if constexpr (M == 14)
        {
            const double x = pcmSample(s);
            return std::tanh(std::sin(std::numbers::pi * x * (5.0 * fold + 1.0)) * fold + x * (12.0 * q + 1.0));
        }
        if constexpr (M == 15)
            return delay.processDelayed(input, combDelay, q);
        return 0.0;
    }
};

template <int M, VoiceSpan::Motion Moves>
int VoiceSpan::run(Voice& v, const float* input, dsp::Stereo* out, int count)
{
    const Patch& patch = v.patch;
    const Voice::Derived& d = v.derived;
    const double dt = d.dt;
    const double tau = d.tau;
    const bool decay = patch.ampEgDecay;
    const bool gate = v.gate;
    const bool gliding = patch.glide > 0;
    const double target = v.targetFrequency;
    const bool modulating = patch.modDepth != 0;
    const int modType = patch.modType;
    const double modStep = d.modRate * dt;
    const bool modulated = d.modulated;
    const int modDest = patch.modDest;
    const double depth = std::clamp(patch.modDepth, -63, 63);
    const int edit1 = std::clamp(patch.edit1, d.edit1Min, d.edit1Max);
    const int edit2 = std::clamp(patch.edit2, d.edit2Min, d.edit2Max);
    const int cutoff = std::clamp(patch.cutoff, 0, 127);
    const double egIntensity = patch.egIntensity;
    const double maxFrequency = 0.45 * v.sampleRate;
    const int filterType = patch.filter;
    const bool panMoves = modulated && modDest == 2;
    const double leftGain = std::sqrt((1.0 - d.pan) * 0.5);
    const double rightGain = std::sqrt((1.0 + d.pan) * 0.5);

    State s = load(v);
    Oscillator<M> oscillator(v);
    if constexpr (Moves != Motion::Edits)
        oscillator.edits(v, edit1, edit2);
    if constexpr (Moves == Motion::None)
        oscillator.pitch(std::min(maxFrequency, s.frequency));

    // What was last worked out from a value that moves, kept while the value holds still
    // (modulation in steps, a glide that has arrived): the filter gain skips exp2 and tan,
    // the pitch factor exp2, the oscillator its divisions.
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    double lastCutoff = none;
    double lastGain = 0.0;
    double lastAmount = none;
    double lastFactor = 1.0;
    double lastPitch = none;
    int lastEdit1 = std::numeric_limits<int>::min();
    int lastEdit2 = 0;

    for (int i = 0; i < count; ++i)
    {
        const double env = decay ? std::exp(-s.time / tau) : 0.0;
        if (decay)
            s.amp = env;
        else if (! gate)
            s.amp *= d.releaseFactor;
        if (s.amp < Voice::silenceThreshold)
        {
            store(v, s);
            v.active = false;
            std::fill(out + i, out + count, dsp::Stereo {});
            return i + 1;
        }

        if constexpr (Moves != Motion::None)
            if (gliding)
                s.frequency += (target - s.frequency) * d.glideCoefficient;

        double m = 0.0;
        if (modulating)
        {
            const double p = s.modPhase;
            const double next = p + modStep;
            s.modPhase = next - std::floor(next);
            switch (modType)
            {
                case 0: m = 2.0 * p - 1.0; break;
                case 1: m = p < 0.5 ? 1.0 : -1.0; break;
                case 2: m = 1.0 - 4.0 * std::abs(p - 0.5); break;
                case 3:
                    if (p > s.modPhase)
                        s.randomHold = s.random.next();
                    m = s.randomHold;
                    break;
                case 4:
                {
                    // exp(-time / tau) is the decaying envelope itself when it runs.
                    const double x = s.time / tau;
                    m = x < 700.0 ? (decay ? env : std::exp(-x)) : 0.0;
                    break;
                }
                default: break;
            }
        }

        double f = s.frequency;
        int e1 = edit1;
        int e2 = edit2;
        int cut = cutoff;
        double panPos = d.pan;
        double lvl = 1.0;
        bool cutoffMoved = d.envelopeOnCutoff;
        if (modulated && m != 0.0)
        {
            const double amount = m * depth / 63.0;
            const double offset = std::trunc(m * depth * 2.0);
            switch (modDest)
            {
                case 0:
                    if (! (amount == lastAmount))
                    {
                        lastAmount = amount;
                        lastFactor = std::exp2(2.0 * amount);
                    }
                    f *= lastFactor;
                    break;
                case 1: lvl = std::clamp(1.0 + amount, 0.0, 2.0); break;
                case 2: panPos = std::clamp(panPos + amount, -1.0, 1.0); break;
                case 3: e1 = static_cast<int>(std::clamp(e1 + offset, double(d.edit1Min), double(d.edit1Max))); break;
                case 4: e2 = static_cast<int>(std::clamp(e2 + offset, double(d.edit2Min), double(d.edit2Max))); break;
                case 5:
                    cut = static_cast<int>(std::clamp(cut + offset, 0.0, 127.0));
                    cutoffMoved = true;
                    break;
                default: break;
            }
        }

        double in = 0.0;
        if constexpr (M == 15)
        {
            const float x = input != nullptr ? input[i] : 0.0f;
            in = std::isfinite(x) ? x : 0.0;
        }
        if constexpr (Moves == Motion::Edits)
            if (e1 != lastEdit1 || e2 != lastEdit2)
            {
                lastEdit1 = e1;
                lastEdit2 = e2;
                lastPitch = none;
                oscillator.edits(v, e1, e2);
            }
        if constexpr (Moves != Motion::None)
        {
            const double pitch = std::min(maxFrequency, f);
            if (! (pitch == lastPitch))
            {
                lastPitch = pitch;
                oscillator.pitch(pitch);
            }
        }
        const double osc = oscillator.tick(s, v.delay, in);

        double gain = d.staticFilterGain;
        if (cutoffMoved)
        {
            const double moved = (decay ? env * egIntensity : 0.0) + cut;
            if (! (moved == lastCutoff))
            {
                lastCutoff = moved;
                lastGain = v.filterGain(moved);
            }
            gain = lastGain;
        }
        const double filtered = s.filter.process(osc, gain, d.damping, filterType);
        double y = std::tanh(filtered * d.driveScale) * d.driveNormal;

        s.time += dt;

        y *= lvl * s.amp * d.levelGain;
        if (panMoves)
            out[i] = { static_cast<float>(y * std::sqrt((1.0 - panPos) * 0.5)),
                       static_cast<float>(y * std::sqrt((1.0 + panPos) * 0.5)) };
        else
            out[i] = { static_cast<float>(y * leftGain), static_cast<float>(y * rightGain) };
    }
    store(v, s);
    return count;
}

// Modes without a loop of their own go through render.
int VoiceSpan::perSample(Voice& v, const float* input, dsp::Stereo* out, int count)
{
    int rendered = 0;
    for (; rendered < count && v.active; ++rendered)
        out[rendered] = v.render(input != nullptr ? input[rendered] : 0.0f);
    std::fill(out + rendered, out + count, dsp::Stereo {});
    return rendered;
}

namespace
{
using SpanLoop = int (*)(Voice&, const float*, dsp::Stereo*, int);

template <VoiceSpan::Motion Moves, int... M>
constexpr std::array<SpanLoop, sizeof...(M)> loopsFor(std::integer_sequence<int, M...>)
{
    return { &VoiceSpan::run<M, Moves>... };
}

constexpr std::array<std::array<SpanLoop, modeCount>, 3> loops = {
    loopsFor<VoiceSpan::Motion::None>(std::make_integer_sequence<int, modeCount> {}),
    loopsFor<VoiceSpan::Motion::Pitch>(std::make_integer_sequence<int, modeCount> {}),
    loopsFor<VoiceSpan::Motion::Edits>(std::make_integer_sequence<int, modeCount> {}),
};
} // namespace

int Voice::renderSpan(const float* input, dsp::Stereo* out, int count)
{
    if (count <= 0)
        return 0;
    if (! active)
    {
        std::fill(out, out + count, dsp::Stereo {});
        return 0;
    }
    if (patch.mode >= modeCount)
        return VoiceSpan::perSample(*this, input, out, count);

    // What the oscillator works out from its pitch and edits holds still over the span
    // unless the glide is still on its way or the modulation goes to pitch or an edit.
    const int dest = derived.modulated ? patch.modDest : -1;
    const bool editsMove = dest == 3 || dest == 4;
    const bool pitchMoves = (patch.glide > 0 && frequency != targetFrequency) || dest == 0;
    const auto motion = editsMove    ? VoiceSpan::Motion::Edits
                        : pitchMoves ? VoiceSpan::Motion::Pitch
                                     : VoiceSpan::Motion::None;
    return loops[static_cast<std::size_t>(motion)][patch.mode](*this, input, out, count);
}
} // namespace kiv::synth
