#include "seq/Playback.h"

#include "seq/Pattern.h"
#include "seq/Store.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kiv::seq
{
namespace
{

constexpr double kStepEnd = 0.9999999999;
constexpr double kHitTolerance = 1e-10;
constexpr double kSeekTolerance = 1e-9;
// A gate that lands within this many quarters of a step boundary counts as
// ended there, so an exact one-step gate does not flip between legato and a
// release by floating-point rounding.
constexpr double kGateTolerance = 1e-9;

bool isTripletBeat(Beat beat) { return beat == Beat::EighthTriplet || beat == Beat::SixteenthTriplet; }

// Swing delay of a part's hit as a fraction of the step: only odd steps of a
// page swing, and triplet beats never do.
// The delay a swinging part gets on this step (0 on even steps).
double stepSwing(const Pattern& p, int timelineStep)
{
    if (isTripletBeat(p.beat) || p.lastStep == 0 || (timelineStep % p.lastStep) % 2 == 0)
        return 0.0;
    const int swing = std::clamp<int>(p.swing, 50, 75);
    return (swing - 50) / 50.0;
}

double swingDelay(const Pattern& p, int part, double swingOfStep)
{
    return p.swingParts[static_cast<std::size_t>(part)] ? swingOfStep : 0.0;
}

int hitsPerStep(const Pattern& p, int part)
{
    if (part < kPlayableParts && p.rollParts[static_cast<std::size_t>(part)])
        return std::clamp<int>(p.rollType, 2, 4);
    return 1;
}

// k / r for the hit k of r hits (r = 1..4); a table keeps divisions off the
// per-sample path.
constexpr double kHitFractions[5][4] = {
    { 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 0.0, 0.0, 0.0 },
    { 0.0, 1.0 / 2.0, 0.0, 0.0 },
    { 0.0, 1.0 / 3.0, 2.0 / 3.0, 0.0 },
    { 0.0, 1.0 / 4.0, 2.0 / 4.0, 3.0 / 4.0 },
};

// Phase inside the step at which hit k of r is due.
double hitPhase(double swing, int hit, int hits) { return swing + (1.0 - swing) * kHitFractions[hits][hit]; }

bool anySolo(const std::array<bool, kPlayableParts>& soloed)
{
    for (bool s : soloed)
        if (s)
            return true;
    return false;
}

int clampNote(int note) { return std::clamp(note, 0, 127); }

Event releaseEvent(int offset, int part)
{
    Event e;
    e.type = EventType::Release;
    e.offset = offset;
    e.part = static_cast<std::uint8_t>(part);
    return e;
}

} // namespace

void Playback::clearRollsAndGates()
{
    rollCount.fill(0);
    gateLeft.fill(0.0);
}

void Playback::start(int patternNumber)
{
    if (patternNumber < 0 || patternNumber >= kPatterns)
        return;
    pattern = patternNumber;
    queued = -1;
    step = 0;
    playing = true;
    paused = false;
    phase = 0.0;
    stepStart = true;
    clearRollsAndGates();
}

void Playback::stop()
{
    playing = false;
    paused = false;
    step = 0;
    phase = 0.0;
    stepStart = true;
    clearRollsAndGates();
}

void Playback::seekToQuarter(const Store& store, double quarter) { seekToQuarter(store, quarter, quarter); }

void Playback::seekToQuarter(const Store& store, double quarter, double unplayedFrom)
{
    if (! std::isfinite(quarter))
        return;
    const Pattern& p = store.patternForPlay(pattern);
    const int n = p.timelineLength();
    const double steps = quarter / p.stepQuarters();
    const double t = std::floor(steps);
    if (n > 0)
    {
        // Wrap in floating point first: a far-off quarter must not overflow an int.
        double wrappedStep = std::fmod(t, static_cast<double>(n));
        if (wrappedStep < 0.0)
            wrappedStep += n;
        step = std::clamp(static_cast<int>(wrappedStep), 0, n - 1);
    }
    else
    {
        step = 0;
    }
    phase = std::clamp(steps - t, 0.0, 1.0);
    stepStart = true;
    gateLeft.fill(0.0);

    // Hits before the new position count as played so they are not replayed.
    rollCount.fill(0);
    // Phase within the new step from which hits are still to play.
    double playedBelow = phase;
    if (std::isfinite(unplayedFrom) && unplayedFrom < quarter)
        playedBelow = std::max(0.0, phase - (quarter - unplayedFrom) / p.stepQuarters());
    const int storage = p.storageIndex(step);
    if (storage < 0)
        return;
    const double swingOfStep = stepSwing(p, step);
    for (int l = 0; l < kTracks; ++l)
    {
        if (p.steps[static_cast<std::size_t>(l)][static_cast<std::size_t>(storage)].trigger != 1)
            continue;
        const double w = swingDelay(p, l, swingOfStep);
        const int r = hitsPerStep(p, l);
        int played = 0;
        for (int k = 0; k < r; ++k)
            if (playedBelow - kSeekTolerance > hitPhase(w, k, r))
                ++played;
        rollCount[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(played);
    }
}

bool Playback::queuePattern(int p)
{
    if (p < 0 || p >= kPatterns)
        return false;
    if (playing)
        queued = p;
    else
        pattern = p;
    return true;
}

bool Playback::queueSetPattern(const Store& store, int set, int slot)
{
    const int p = store.setSlot(set, slot);
    if (p < 0)
        return false;
    return queuePattern(p);
}

bool Playback::setChain(int set, int first, int last)
{
    if (set < 0 || set >= kSets || first < 0 || first > last || last >= kSetSlots)
        return false;
    chainSet = set;
    chainFirst = first;
    chainLast = last;
    chainSlot = first - 1;
    return true;
}

void Playback::clearChain() { chainSet = -1; }

void Playback::setTranspose(int semitones) { transpose = std::clamp(semitones, -24, 24); }

bool Playback::setMute(int part, bool on)
{
    if (part < 0 || part >= kPlayableParts)
        return false;
    muted[static_cast<std::size_t>(part)] = on;
    return true;
}

bool Playback::setSolo(int part, bool on, bool additive)
{
    if (part < 0 || part >= kPlayableParts)
        return false;
    if (on && ! additive)
        soloed.fill(false);
    soloed[static_cast<std::size_t>(part)] = on;
    return true;
}

void Playback::clearMuteSolo()
{
    muted.fill(false);
    soloed.fill(false);
}

bool Playback::isMuted(int part) const
{
    return part >= 0 && part < kPlayableParts && muted[static_cast<std::size_t>(part)];
}

bool Playback::isSoloed(int part) const
{
    return part >= 0 && part < kPlayableParts && soloed[static_cast<std::size_t>(part)];
}

bool Playback::isAudible(int part) const
{
    if (part < 0 || part >= kPlayableParts)
        return false;
    if (anySolo(soloed))
        return soloed[static_cast<std::size_t>(part)];
    return ! muted[static_cast<std::size_t>(part)];
}

void Playback::advanceToNextPattern(const Store& store)
{
    if (chainSet < 0)
    {
        if (queued >= 0)
        {
            pattern = queued;
            queued = -1;
        }
        return;
    }
    const int slot = (chainSlot >= chainFirst && chainSlot < chainLast) ? chainSlot + 1 : chainFirst;
    chainSlot = slot;
    const int p = store.setSlot(chainSet, slot);
    if (p >= 0)
        pattern = p;
}

void Playback::render(const Store& store, int samples, double sampleRate, double tempoOverride, EventCallback callback,
                      void* context)
{
    wrapped = false;
    if (! playing || paused || samples < 1 || ! (sampleRate > 0.0) || callback == nullptr)
        return;

    for (int s = 0; s < samples; ++s)
    {
        const Pattern& p = store.patternForPlay(pattern);
        const int n = p.timelineLength();
        const double tempo = tempoOverride > 0.0 ? tempoOverride : p.tempo;
        if (n <= 0 || ! std::isfinite(tempo) || ! (tempo > 0.0))
            continue; // nothing playable: hold the position
        const double stepQuarters = p.stepQuarters();

        if (step < 0 || step >= n)
        {
            step = 0;
            phase = 0.0;
            stepStart = true;
        }
        if (stepIndex.step != step || stepIndex.length != p.length || stepIndex.lastStep != p.lastStep)
            stepIndex = { step, p.length, p.lastStep, p.storageIndex(step) };
        const int storage = stepIndex.storage;
        const std::size_t st = static_cast<std::size_t>(storage);

        if (stepStart)
        {
            stepStart = false;
            const double glide = std::round(stepQuarters * 60.0 * sampleRate / tempo);
            const int glideSamples = static_cast<int>(std::clamp(glide, 0.0, static_cast<double>(INT_MAX)));
            const std::size_t nextSt = static_cast<std::size_t>(p.storageIndex((step + 1) % n));
            for (const MotionSlot& slot : p.motions)
            {
                const bool stepMotion =
                    slot.mode == MotionMode::Smooth || (slot.mode != MotionMode::Off && slot.target >= kTracks);
                if (slot.used != 1 || ! stepMotion)
                    continue;
                const int v = slot.values[st];
                if (v < 0)
                    continue;
                const int next = slot.values[nextSt];
                Event e;
                e.type = EventType::Motion;
                e.offset = s;
                e.part = slot.target;
                e.parameter = slot.parameter;
                e.value = static_cast<std::int16_t>(v);
                e.motionMode = 1;
                e.nextValue = static_cast<std::int16_t>(next >= 0 ? next : v);
                e.glideSamples = glideSamples;
                callback(context, e);
            }
        }

        const bool solo = anySolo(soloed);
        if (rates.tempo != tempo || rates.sampleRate != sampleRate || rates.stepQuarters != stepQuarters)
            rates = { tempo, sampleRate, stepQuarters, tempo / (sampleRate * 60.0),
                      tempo / (sampleRate * 60.0 * stepQuarters) };
        const double quartersPerSample = rates.quartersPerSample;
        // The storage index's place within its page is the step's place within
        // the page, so its parity says whether the step swings.
        const double swingOfStep =
            isTripletBeat(p.beat) || (storage & 1) == 0 ? 0.0 : (std::clamp<int>(p.swing, 50, 75) - 50) / 50.0;

        for (int l = 0; l < kTracks; ++l)
        {
            const std::size_t li = static_cast<std::size_t>(l);
            // Only synth tracks have a gate to count down; any other track
            // without a hit on this step has nothing to do.
            if (! isSynthPart(l) && p.steps[li][st].trigger != 1)
                continue;
            bool gateTracked = false;
            if (l < kPlayableParts)
            {
                const bool audible = solo ? soloed[li] : ! muted[li];
                if (! audible)
                {
                    if (isSynthPart(l) && gateLeft[li] > 0.0)
                    {
                        gateLeft[li] = 0.0;
                        callback(context, releaseEvent(s, l));
                    }
                    continue;
                }
                if (isSynthPart(l))
                {
                    gateTracked = true;
                    if (gateLeft[li] > 0.0)
                    {
                        gateLeft[li] -= quartersPerSample;
                        if (gateLeft[li] <= kGateTolerance)
                        {
                            gateLeft[li] = 0.0;
                            callback(context, releaseEvent(s, l));
                        }
                    }
                }
            }

            const Step& rec = p.steps[li][st];
            if (rec.trigger != 1)
                continue;
            const int r = hitsPerStep(p, l);
            if (rollCount[li] >= r)
                continue;
            const double w = swingDelay(p, l, swingOfStep);
            while (rollCount[li] < r)
            {
                if (phase + kHitTolerance < hitPhase(w, rollCount[li], r))
                    break;
                for (const MotionSlot& slot : p.motions)
                {
                    if (slot.used != 1 || slot.target != l || slot.mode != MotionMode::OnTrigger)
                        continue;
                    const int v = slot.values[st];
                    if (v < 0)
                        continue;
                    Event m;
                    m.type = EventType::Motion;
                    m.offset = s;
                    m.part = static_cast<std::uint8_t>(l);
                    m.parameter = slot.parameter;
                    m.value = static_cast<std::int16_t>(v);
                    m.motionMode = 2;
                    m.nextValue = static_cast<std::int16_t>(v);
                    callback(context, m);
                }
                Event t;
                t.type = EventType::Trigger;
                t.offset = s;
                t.part = static_cast<std::uint8_t>(l);
                t.note = static_cast<std::uint8_t>(clampNote(rec.note + (gateTracked ? transpose : 0)));
                t.legato = (gateTracked && gateLeft[li] > 0.0) ? 1 : 0;
                callback(context, t);
                if (gateTracked)
                    gateLeft[li] = rec.gate * stepQuarters / 100.0;
                ++rollCount[li];
            }
        }

        phase += rates.phasePerSample;
        if (phase >= kStepEnd)
        {
            phase = std::max(phase - 1.0, 0.0);
            ++step;
            stepStart = true;
            rollCount.fill(0);
            if (step >= n)
            {
                step = 0;
                wrapped = true;
                advanceToNextPattern(store);
            }
        }
    }
}

} // namespace kiv::seq
