#include "synth/VoiceSpan.h"

#include "synth/FastMath.h"
#include "synth/VoiceSpanOscillator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// The span form of Voice::render. Each mode gets its own loop, with what stays constant
// over the span (the patch, the derived values, and the pitch when nothing moves it)
// worked out once and the running state held in locals. Every floating-point operation
// is the one render does, in the same order, so the samples match bit for bit.
namespace kiv::synth
{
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
    const bool stepBelowOne = modStep >= 0.0 && modStep < 1.0 && v.modPhase >= 0.0 && v.modPhase < 1.0;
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
    // (modulation in steps, a glide that has arrived): the filter skips exp2, tan and its division,
    // the pitch factor exp2, the oscillator its divisions.
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    double lastCutoff = none;
    StateVariableFilter::Coefficients lastFilter = d.staticFilter;
    double lastAmount = none;
    double lastFactor = 1.0;
    double lastPitch = none;
    int lastEdit1 = std::numeric_limits<int>::min();
    int lastEdit2 = 0;

    // The oscillator's samples (and the envelope's) rendered ahead, for one stretch.
    constexpr bool mayFillAhead = Moves == Motion::None && Oscillator<M>::fillsAhead;
    const bool ahead = mayFillAhead && oscillator.noiseFree();
    std::array<double, Oscillator<M>::aheadLength> oscAhead;
    std::array<double, Oscillator<M>::aheadLength> envAhead;
    int aheadStart = 0;
    int aheadEnd = 0;

    // The cutoff moved by a plain modulation shape (no noise, no envelope, the filter's
    // envelope off) follows from the modulation phase alone, so it too is worked out ahead
    // for each stretch, in loops apart from the one that carries the filter. NaN marks a
    // sample whose modulation is 0, which keeps the patch's cutoff.
    const bool cutoffAhead = ahead && modDest == 5 && modulated && modType <= 2 && stepBelowOne && ! d.envelopeOnCutoff;
    std::array<double, stretch> modPhaseRun;
    std::array<double, stretch> cutoffRun;

    // The filtered samples, each with its gain (and pan when that moves), driven and
    // panned in one pass per stretch: tanh's division and polynomials then run two
    // samples at a time, off the loop that carries the filter's state.
    std::array<double, stretch> filteredRun;
    std::array<double, stretch> gainRun;
    std::array<double, stretch> panRun {}; // read only when the pan moves
    int runStart = 0;
    const auto drive = [&](int end) __attribute__((always_inline))
    {
        dsp::Stereo* const to = out + runStart;
        const auto n = static_cast<std::size_t>(end - runStart);
        const double driveScale = d.driveScale;
        const double driveNormal = d.driveNormal;
        // Two loops, so that the common one (the pan holding still) has no branch inside.
        if (panMoves)
            for (std::size_t j = 0; j < n; ++j)
            {
                const double y = fastmath::tanhLean(filteredRun[j] * driveScale) * driveNormal * gainRun[j];
                to[j] = { static_cast<float>(y * std::sqrt((1.0 - panRun[j]) * 0.5)),
                          static_cast<float>(y * std::sqrt((1.0 + panRun[j]) * 0.5)) };
            }
        else
            for (std::size_t j = 0; j < n; ++j)
            {
                const double y = fastmath::tanhLean(filteredRun[j] * driveScale) * driveNormal * gainRun[j];
                to[j] = { static_cast<float>(y * leftGain), static_cast<float>(y * rightGain) };
            }
        runStart = end;
    };

    // With the oscillator and the cutoff worked out ahead, no decaying envelope and no
    // other modulation, only the filter carries from one sample to the next what the
    // sound depends on: each stretch then runs in passes, the filter's in runs of one
    // cutoff with its coefficients held in registers.
    if constexpr (mayFillAhead)
        if (ahead && ! decay && (cutoffAhead || ! modulating))
        {
            for (int i = 0; i < count;)
            {
                const int n = std::min(stretch, count - i);
                const int sounding = soundingSamples(v, s, n, envAhead.data());
                oscillator.fill(s, v.delay, oscAhead.data(), sounding, modStep,
                                cutoffAhead ? modPhaseRun.data() : nullptr);
                if (cutoffAhead)
                    movedCutoffs(modPhaseRun.data(), modType, depth, cutoff, cutoffRun.data(), sounding);

                const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
                for (std::size_t j = 0; j < static_cast<std::size_t>(sounding);)
                {
                    const double moved = cutoffAhead ? cutoffRun[j] : none;
                    if (! std::isnan(moved) && ! (moved == lastCutoff))
                    {
                        lastCutoff = moved;
                        lastFilter = StateVariableFilter::coefficients(v.filterGain(moved), d.damping);
                    }
                    const StateVariableFilter::Coefficients c = std::isnan(moved) ? d.staticFilter : lastFilter;
                    std::size_t end = j + 1;
                    while (end < static_cast<std::size_t>(sounding) && (! cutoffAhead || same(cutoffRun[end], moved)))
                        ++end;
                    for (; j < end; ++j)
                        filteredRun[j] = s.filter.process(oscAhead[j], c, filterType);
                }

                for (std::size_t j = 0; j < static_cast<std::size_t>(sounding); ++j)
                {
                    if (! gate)
                        s.amp *= d.releaseFactor;
                    gainRun[j] = 1.0 * s.amp * d.levelGain;
                    s.time += dt;
                    if (cutoffAhead)
                    {
                        const double next = s.modPhase + modStep;
                        s.modPhase = next >= 1.0 ? next - 1.0 : next;
                    }
                }
                runStart = i;
                drive(i + sounding);
                if (sounding < n)
                {
                    // The sample that falls silent moves the amplitude on, as the full loop does.
                    if (! gate)
                        s.amp *= d.releaseFactor;
                    store(v, s);
                    v.active = false;
                    std::fill(out + i + sounding, out + count, dsp::Stereo {});
                    return i + sounding + 1;
                }
                i += n;
            }
            store(v, s);
            return count;
        }

    for (int i = 0; i < count; ++i)
    {
        if (i - runStart == stretch)
            drive(i);
        if constexpr (mayFillAhead)
            if (ahead && i == aheadEnd)
            {
                const int n = std::min(Oscillator<M>::aheadLength, count - i);
                // Only the samples that sound are rendered, and only their cutoffs read.
                const int sounding = soundingSamples(v, s, n, envAhead.data());
                oscillator.fill(s, v.delay, oscAhead.data(), sounding, modStep,
                                cutoffAhead ? modPhaseRun.data() : nullptr);
                if (cutoffAhead)
                    movedCutoffs(modPhaseRun.data(), modType, depth, cutoff, cutoffRun.data(), sounding);
                aheadStart = i;
                aheadEnd = i + n;
            }
        double env = 0.0;
        if (decay)
            env = ahead ? envAhead[static_cast<std::size_t>(i - aheadStart)] : std::exp(-s.time / tau);
        if (decay)
            s.amp = env;
        else if (! gate)
            s.amp *= d.releaseFactor;
        if (s.amp < Voice::silenceThreshold)
        {
            drive(i);
            store(v, s);
            v.active = false;
            std::fill(out + i, out + count, dsp::Stereo {});
            return i + 1;
        }

        if constexpr (Moves != Motion::None)
            if (gliding)
                s.frequency += (target - s.frequency) * d.glideCoefficient;

        double m = 0.0;
        if (cutoffAhead)
        {
            // Only the phase is carried on; the cutoff it gives was worked out ahead.
            const double next = s.modPhase + modStep;
            s.modPhase = next >= 1.0 ? next - 1.0 : next;
        }
        else if (modulating)
        {
            const double p = s.modPhase;
            const double next = p + modStep;
            // With the phase in 0..1 and a step below one, floor(next) is 0 or 1: the same
            // difference without floor's conversions on the chain from sample to sample.
            if (stepBelowOne)
                s.modPhase = next >= 1.0 ? next - 1.0 : next;
            else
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
            // Each worked out only where it is used.
            const auto amount = [&] { return m * depth / 63.0; };
            const auto offset = [&] { return std::trunc(m * depth * 2.0); };
            switch (modDest)
            {
                case 0:
                    if (! (amount() == lastAmount))
                    {
                        lastAmount = amount();
                        lastFactor = std::exp2(2.0 * lastAmount);
                    }
                    f *= lastFactor;
                    break;
                case 1: lvl = std::clamp(1.0 + amount(), 0.0, 2.0); break;
                case 2: panPos = std::clamp(panPos + amount(), -1.0, 1.0); break;
                case 3: e1 = static_cast<int>(std::clamp(e1 + offset(), double(d.edit1Min), double(d.edit1Max))); break;
                case 4: e2 = static_cast<int>(std::clamp(e2 + offset(), double(d.edit2Min), double(d.edit2Max))); break;
                case 5:
                    cut = static_cast<int>(std::clamp(cut + offset(), 0.0, 127.0));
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
        double osc;
        if constexpr (mayFillAhead)
            osc = ahead ? oscAhead[static_cast<std::size_t>(i - aheadStart)] : oscillator.tick(s, v.delay, in);
        else
            osc = oscillator.tick(s, v.delay, in);

        const StateVariableFilter::Coefficients* filter = &d.staticFilter;
        if (cutoffAhead)
        {
            const double moved = cutoffRun[static_cast<std::size_t>(i - aheadStart)];
            if (! std::isnan(moved))
            {
                if (! (moved == lastCutoff))
                {
                    lastCutoff = moved;
                    lastFilter = StateVariableFilter::coefficients(v.filterGain(moved), d.damping);
                }
                filter = &lastFilter;
            }
        }
        else if (cutoffMoved)
        {
            const double moved = (decay ? env * egIntensity : 0.0) + cut;
            if (! (moved == lastCutoff))
            {
                lastCutoff = moved;
                lastFilter = StateVariableFilter::coefficients(v.filterGain(moved), d.damping);
            }
            filter = &lastFilter;
        }
        const auto at = static_cast<std::size_t>(i - runStart);
        filteredRun[at] = s.filter.process(osc, *filter, filterType);
        gainRun[at] = lvl * s.amp * d.levelGain;
        panRun[at] = panPos;

        s.time += dt;
    }
    drive(count);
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
