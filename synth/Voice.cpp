/*
 * Turns a patch, a note and a tempo into a stereo signal, one sample for each call of render. The
 * setters, noteOn and update store new settings and then call refreshDerived, so that render reads
 * ready values instead of working them out per sample. A sample passes through amplitude, glide,
 * modulation, oscillator, filter, drive, level and pan in a fixed order. The span form repeats
 * these operations in the same order, so a change to the arithmetic of render or modulation has to
 * be made there as well.
 */
#include "synth/Voice.h"

#include "synth/FastMath.h"
#include "synth/Parameter.h"
#include "synth/PcmWave.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>

namespace kiv::synth
{
namespace
{
// Time constant of the release: the amplitude falls by a factor of e every 4 ms, so from 1 it
// passes the silence threshold after about 10.4 constants, some 42 ms.
constexpr double releaseSeconds = 0.004;

bool isEmpty(const PcmWave* wave) { return wave == nullptr || wave->data == nullptr || wave->frameCount == 0; }

double clampUnit(double value) { return std::clamp(value, 0.0, 1.0); }
} // namespace

Voice::Voice() { refreshDerived(); }

void Voice::setSampleRate(double rate)
{
    sampleRate = std::isfinite(rate) && rate > 0.0 ? rate : defaultSampleRate;
    refreshDerived();
}

void Voice::setTempo(double bpm)
{
    tempo = std::isfinite(bpm) ? std::clamp(bpm, 20.0, 300.0) : defaultTempo;
    refreshDerived();
}

void Voice::reset()
{
    patch = Patch {};
    pcmWave = nullptr;
    note = 69;
    tempo = defaultTempo;
    targetFrequency = 440.0;
    frequency = 440.0;
    time = 0.0;
    amp = 0.0;
    modPhase = 0.0;
    pcmPosition = 0.0;
    filterState.reset();
    noiseSmooth = 0.0;
    randomHold = 0.0;
    holdCounter = 0.0;
    phases.fill(0.0);
    delay.clear();
    delay.write = 0;
    random = Random {};
    active = false;
    gate = false;
    // The patch and tempo were replaced above, so the derived values must follow. The ratio cache
    // can stay, as it is keyed by mode, wave and edits.
    refreshDerived();
}

bool Voice::sameStateAs(const Voice& other) const
{
    // Comparing bits tells 0.0 from -0.0 and lets a NaN match itself, neither of which == does.
    const auto same = [](double a, double b)
    { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
    bool equal = patch == other.patch && pcmWave == other.pcmWave && note == other.note && active == other.active
                 && gate == other.gate && random.state == other.random.state && delay.write == other.delay.write;
    const double mine[] = { sampleRate,  tempo,          targetFrequency, frequency,   time,       amp,        modPhase,
                            pcmPosition, filterState.s1, filterState.s2,  noiseSmooth, randomHold, holdCounter };
    const double theirs[] = { other.sampleRate,     other.tempo,       other.targetFrequency,
                              other.frequency,      other.time,        other.amp,
                              other.modPhase,       other.pcmPosition, other.filterState.s1,
                              other.filterState.s2, other.noiseSmooth, other.randomHold,
                              other.holdCounter };
    for (std::size_t i = 0; i < std::size(mine); ++i)
        equal = equal && same(mine[i], theirs[i]);
    for (std::size_t i = 0; i < phases.size(); ++i)
        equal = equal && same(phases[i], other.phases[i]);
    for (std::size_t i = 0; i < delay.line.size(); ++i)
        equal =
            equal && std::bit_cast<std::uint32_t>(delay.line[i]) == std::bit_cast<std::uint32_t>(other.delay.line[i]);
    // The derived values and the ratio cache follow from the patch, rate and tempo alone.
    return equal;
}

// Maps cutoff 0..127 over nine octaves, 30 Hz to 15360 Hz. The cap keeps tan away from its pole at
// half the sample rate; at 22050 Hz it takes hold at 9481.5 Hz. Callers may pass a cutoff outside
// the range, as the envelope can push it there.
double Voice::filterGain(double cutoff) const
{
    const double g = clampUnit(cutoff / 127.0);
    const double fc = std::min(30.0 * std::exp2(9.0 * g), 0.43 * sampleRate);
    return std::tan(std::numbers::pi * fc / sampleRate);
}

void Voice::refreshDerived()
{
    Derived& d = derived;
    const double dt = 1.0 / sampleRate;
    d.dt = dt;
    // The decay constant runs from 12 ms at 0 to 3.072 s at 127.
    d.tau = 0.012 * std::exp2(8.0 * clampUnit(patch.egTime / 127.0));
    d.releaseFactor = std::exp(-dt / releaseSeconds);
    // Full glide has a time constant of four beats, 2 s at 120 bpm. The extra 2 ms keeps the
    // divisor above zero when glide is 0.
    const double glideSeconds = 4.0 * (60.0 / tempo) * clampUnit(patch.glide / 127.0) + 0.002;
    d.glideCoefficient = std::min(1.0, dt / glideSeconds);
    const double speed = clampUnit(patch.modSpeed / 127.0);
    // Synced, the rate runs from 1/8 to 64 cycles per beat; free, from 0.05 to 51.2 Hz.
    d.modRate = patch.modBpmSync ? (tempo / 60.0) * std::exp2(9.0 * speed - 3.0) : 0.05 * std::exp2(10.0 * speed);
    d.damping = 2.0 - 1.9 * clampUnit(patch.resonance / 127.0);
    d.staticFilter = StateVariableFilter::coefficients(filterGain(std::clamp(patch.cutoff, 0, 127)), d.damping);
    d.driveScale = 1.0 + 12.0 * clampUnit(patch.drive / 127.0);
    // Scales the drive stage so that a filtered value of 1 leaves it as 1 at any drive setting.
    d.driveNormal = 1.0 / fastmath::tanhLean(d.driveScale);
    d.levelGain = clampUnit(patch.level / 127.0) * 0.4;
    d.pan = std::clamp(patch.pan / 63.0, -1.0, 1.0);
    d.envelopeOnCutoff = patch.ampEgDecay && patch.egIntensity != 0;
    d.modulated = patch.modDepth != 0 && patch.modDest <= 5;
    const ParameterSpec edit1Range = bounds(Parameter::Edit1, patch.mode);
    const ParameterSpec edit2Range = bounds(Parameter::Edit2, patch.mode);
    d.edit1Min = edit1Range.min;
    d.edit1Max = edit1Range.max;
    d.edit2Min = edit2Range.min;
    d.edit2Max = edit2Range.max;
}

// Compares the new patch and wave with the stored ones, so it has to be called before either is
// replaced.
bool Voice::needsClearForPcm(const Patch& next, const PcmWave* wave) const
{
    // A PCM mode without a usable wave plays only what the comb holds; entering it (or
    // losing the wave) must not replay a stale loop.
    return isPcmMode(next.mode) && isEmpty(wave) && (! isPcmMode(patch.mode) || wave != pcmWave);
}

// Rewinds only when the pointer differs, so that an update with the same wave lets playback run
// on.
void Voice::takeWave(const PcmWave* wave)
{
    if (wave != pcmWave)
        pcmPosition = 0.0;
    pcmWave = wave;
}

void Voice::updateTargetFrequency()
{
    // Clamped here too, so that a patch built by hand cannot push the pitch to infinity.
    const int cents = std::clamp(patch.masterTuneCents, -50, 50) + std::clamp(patch.tuneCents, -50, 50);
    // Note 69 without tuning gives 440 Hz; both tunings at +50 add up to 100 cents, one semitone.
    const double semitones = cents / 100.0 + note - 69;
    targetFrequency = 440.0 * std::exp2(semitones / 12.0);
    if (patch.glide == 0)
        frequency = targetFrequency;
}

void Voice::noteOn(int newNote, const Patch& newPatch, double newTempo, const PcmWave* wave, bool legato)
{
    // Read before active is set below; a voice that has fallen silent therefore starts afresh even
    // when legato is asked for.
    const bool legatoStart = legato && active && newPatch.glide > 0;
    note = std::clamp(newNote, 0, 127);
    tempo = std::isfinite(newTempo) ? std::clamp(newTempo, 20.0, 300.0) : defaultTempo;

    const bool clearForPcm = needsClearForPcm(newPatch, wave);
    patch = newPatch;
    refreshDerived();
    takeWave(wave);
    if (clearForPcm)
    {
        // On a legato start this is the only clearing, since the restart below is skipped.
        delay.clear();
        filterState.reset();
    }
    updateTargetFrequency();

    if (! legatoStart)
    {
        pcmPosition = 0.0;
        filterState.reset();
        phases.fill(0.0);
        delay.clear();
        delay.write = 0;
        // A restarted note begins at its own pitch even with glide on; only a legato start keeps
        // the old frequency to glide from.
        frequency = targetFrequency;
        time = 0.0;
        amp = 1.0;
        if (patch.mode == static_cast<std::uint8_t>(Mode::Noise))
        {
            randomHold = random.next();
            holdCounter = 0.0;
        }
        // Type 3 keeps its phase, so its steps run on across note starts.
        if (patch.modType != 3)
            modPhase = 0.0;
    }
    active = true;
    gate = true;
}

void Voice::update(const Patch& newPatch, const PcmWave* wave)
{
    const bool clearForPcm = needsClearForPcm(newPatch, wave);
    patch = newPatch;
    refreshDerived();
    if (clearForPcm)
    {
        delay.clear();
        filterState.reset();
    }
    takeWave(wave);
    updateTargetFrequency();
}

// Gives the value for the phase before this sample's step. At depth 0 it returns early, leaving
// phase and random generator untouched.
double Voice::modulation(double dt, double tau)
{
    if (patch.modDepth == 0)
        return 0.0;

    const double p = modPhase;
    const double next = p + derived.modRate * dt;
    modPhase = next - std::floor(next);

    switch (patch.modType)
    {
        case 0: return 2.0 * p - 1.0;
        case 1: return p < 0.5 ? 1.0 : -1.0;
        case 2: return 1.0 - 4.0 * std::abs(p - 0.5);
        case 3:
            // The phase is lower after the step only when it has wrapped, for example from 0.95 to
            // 0.05, so a new value is drawn once per cycle.
            if (p > modPhase)
                randomHold = random.next();
            return randomHold;
        case 4:
        {
            // Past e^-700 the value would only turn subnormal on a long-held note.
            const double x = time / tau;
            return x < 700.0 ? std::exp(-x) : 0.0;
        }
        default: return 0.0;
    }
}

dsp::Stereo Voice::render(float inputSample)
{
    if (! active)
        return {};

    const double input = std::isfinite(inputSample) ? inputSample : 0.0;
    const Derived& d = derived;
    const double dt = d.dt;

    const double env = patch.ampEgDecay ? std::exp(-time / d.tau) : 0.0;
    // With the decaying envelope on, the amplitude follows time alone and the gate has no effect;
    // otherwise it holds until the gate closes and then shrinks by a constant factor.
    if (patch.ampEgDecay)
        amp = env;
    else if (! gate)
        amp *= d.releaseFactor;
    // Checked before anything else moves, so the sample that falls silent leaves pitch, phases and
    // filter as they were.
    if (amp < silenceThreshold)
    {
        active = false;
        return {};
    }

    // Each sample closes a fixed share of the remaining gap; the coefficient is at most 1, so the
    // pitch cannot overshoot.
    if (patch.glide > 0)
        frequency += (targetFrequency - frequency) * d.glideCoefficient;

    const double m = modulation(dt, d.tau);
    double f = frequency;
    int e1 = std::clamp(patch.edit1, d.edit1Min, d.edit1Max);
    int e2 = std::clamp(patch.edit2, d.edit2Min, d.edit2Max);
    int cut = std::clamp(patch.cutoff, 0, 127);
    double panPos = d.pan;
    double lvl = 1.0;
    bool cutoffMoved = d.envelopeOnCutoff;

    if (d.modulated && m != 0.0)
    {
        const double depth = std::clamp(patch.modDepth, -63, 63);
        // For m = 0.5 at depth 63, amount is 0.5, which raises the pitch by one octave, and offset
        // is 63 steps on an edit or the cutoff.
        const double amount = m * depth / 63.0;
        // Truncated in double first: the clamp below keeps the int conversion defined.
        const double offset = std::trunc(m * depth * 2.0);
        switch (patch.modDest)
        {
            case 0: f *= std::exp2(2.0 * amount); break;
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

    // Only the value handed on is limited; the stored frequency keeps gliding unclipped.
    const double osc = oscillator(std::min(0.45 * sampleRate, f), e1, e2, input);

    double filtered;
    // Coefficients are worked out afresh only when the envelope or modulation moves the cutoff.
    // With env 0.5, intensity 40 and cutoff 60 the filter is set for 80.
    if (cutoffMoved)
    {
        const double envelopeOffset = patch.ampEgDecay ? env * patch.egIntensity : 0.0;
        filtered = filterState.process(osc, filterGain(envelopeOffset + cut), d.damping, patch.filter);
    }
    else
        filtered = filterState.process(osc, d.staticFilter, patch.filter);
    double y = fastmath::tanhLean(filtered * d.driveScale) * d.driveNormal;

    // Advanced after use, so a new note's first sample sees time 0 and an envelope of 1.
    time += dt;

    y *= lvl * amp * d.levelGain;
    // The squares of the two gains add up to 1: centre gives 0.707 on both sides, hard left gives
    // 1 and 0.
    return { static_cast<float>(y * std::sqrt((1.0 - panPos) * 0.5)),
             static_cast<float>(y * std::sqrt((1.0 + panPos) * 0.5)) };
}
} // namespace kiv::synth
