#include "seq/Playback.h"

#include "seq/Pattern.h"
#include "seq/Store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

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

constexpr int kSynthLanes = kLastSynthPart - kFirstSynthPart + 1;

// Moves every held gate (one per synth part) on by step, unless one would end
// on this sample: then none moves and the answer is false. Branch-free, so a
// loop over samples in locals runs it without a test per lane.
bool countDownGates(double* gates, double step)
{
    std::array<double, kSynthLanes> next {};
    bool ends = false;
    for (std::size_t l = 0; l < next.size(); ++l)
    {
        const double left = gates[l];
        const double after = left - step;
        ends |= left > 0.0 && after <= kGateTolerance;
        next[l] = left > 0.0 ? after : left;
    }
    if (ends)
        return false;
    std::copy(next.begin(), next.end(), gates);
    return true;
}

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

// The same for the step at a storage index: its place within its page is
// the step's place within the page, so its parity says whether it swings.
double storageStepSwing(const Pattern& p, int storage)
{
    if (isTripletBeat(p.beat) || (storage & 1) == 0)
        return 0.0;
    return (std::clamp<int>(p.swing, 50, 75) - 50) / 50.0;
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
    forgetCourse();
}

void Playback::forgetCourse() { course.pattern = nullptr; }

void Playback::endHeldNote(int part)
{
    if (! isSynthPart(part))
        return;
    gateLeft[static_cast<std::size_t>(part)] = 0.0;
    course.gatesHeld = anyGateHeld();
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
    forgetCourse();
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

void Playback::holdStore(const Store* held)
{
    heldStore = held;
    forgetCourse();
}

double Playback::earliestPendingHit(const Pattern& p, int storage) const
{
    const std::size_t st = static_cast<std::size_t>(storage);
    const double swingOfStep = storageStepSwing(p, storage);
    double earliest = std::numeric_limits<double>::infinity();
    for (int l = 0; l < kTracks; ++l)
    {
        const std::size_t li = static_cast<std::size_t>(l);
        if (p.steps[li][st].trigger != 1)
            continue;
        const int r = hitsPerStep(p, l);
        if (rollCount[li] >= r)
            continue;
        earliest = std::min(earliest, hitPhase(swingDelay(p, l, swingOfStep), rollCount[li], r));
    }
    return earliest;
}

bool Playback::anyGateHeld() const
{
    for (int l = kFirstSynthPart; l <= kLastSynthPart; ++l)
        if (gateLeft[static_cast<std::size_t>(l)] > 0.0)
            return true;
    return false;
}

bool Playback::countDownGatesUnlessOneEnds(double quartersPerSample)
{
    return countDownGates(gateLeft.data() + kFirstSynthPart, quartersPerSample);
}

void Playback::enterNextStep(const Store& store, int steps)
{
    phase = std::max(phase - 1.0, 0.0);
    ++step;
    stepStart = true;
    rollCount.fill(0);
    forgetCourse();
    if (step >= steps)
    {
        step = 0;
        wrapped = true;
        advanceToNextPattern(store);
    }
}

bool Playback::lookAtStep(const Store& store, double sampleRate, double tempoOverride)
{
    const Pattern& p = store.patternForPlay(pattern);
    const int n = p.timelineLength();
    const double tempo = tempoOverride > 0.0 ? tempoOverride : p.tempo;
    if (n <= 0 || ! std::isfinite(tempo) || ! (tempo > 0.0))
    {
        forgetCourse();
        return false;
    }
    const double stepQuarters = p.stepQuarters();

    if (step < 0 || step >= n)
    {
        step = 0;
        phase = 0.0;
        stepStart = true;
    }
    course.pattern = &p;
    course.patternNumber = pattern;
    course.step = step;
    course.steps = n;
    course.storage = p.storageIndex(step);
    course.tempoOverride = tempoOverride;
    course.sampleRate = sampleRate;
    course.tempo = tempo;
    course.stepQuarters = stepQuarters;
    course.quartersPerSample = tempo / (sampleRate * 60.0);
    course.phasePerSample = tempo / (sampleRate * 60.0 * stepQuarters);
    course.earliestHit = earliestPendingHit(p, course.storage);
    course.gatesHeld = anyGateHeld();
    return true;
}

void Playback::playSample(const Pattern& p, const Course& f, int s, EventCallback callback, void* context)
{
    const std::size_t st = static_cast<std::size_t>(f.storage);
    if (stepStart)
    {
        // The step begins: its motion values for stepped targets, each
        // gliding toward the next step's value over one step.
        stepStart = false;
        const double glide = std::round(f.stepQuarters * 60.0 * f.sampleRate / f.tempo);
        const int glideSamples = static_cast<int>(std::clamp(glide, 0.0, static_cast<double>(INT_MAX)));
        const std::size_t nextSt = static_cast<std::size_t>(p.storageIndex((step + 1) % f.steps));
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

    const double swingOfStep = storageStepSwing(p, f.storage);
    for (int l = 0; l < kTracks; ++l)
    {
        const std::size_t li = static_cast<std::size_t>(l);
        // A synth part's held note counts down first, so a note that ends
        // where the next one starts is released before it.
        const bool gateTracked = isSynthPart(l);
        if (gateTracked && gateLeft[li] > 0.0)
        {
            gateLeft[li] -= f.quartersPerSample;
            if (gateLeft[li] <= kGateTolerance)
            {
                gateLeft[li] = 0.0;
                callback(context, releaseEvent(s, l));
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
                gateLeft[li] = rec.gate * f.stepQuarters / 100.0;
            ++rollCount[li];
        }
    }
}

void Playback::render(const Store& store, int samples, double sampleRate, double tempoOverride, EventCallback callback,
                      void* context)
{
    wrapped = false;
    if (! playing || paused || samples < 1 || ! (sampleRate > 0.0) || callback == nullptr)
        return;
    // What was found in the playing step is only trusted for a store that
    // the owner holds unchanged; any other store is looked at afresh.
    if (&store != heldStore)
        forgetCourse();

    for (int s = 0; s < samples; ++s)
    {
        // The pattern, the step's storage index and rates and the earliest
        // hit still due in it are worked out when the step, pattern, tempo
        // or rate changes (the due hit also after each full pass); the held
        // store cannot change them in between.
        const bool known = course.pattern != nullptr && course.patternNumber == pattern && course.step == step
                           && course.tempoOverride == tempoOverride && course.sampleRate == sampleRate;
        if (! known && ! lookAtStep(store, sampleRate, tempoOverride))
            continue; // nothing playable: hold the position

        // Most samples lie between events: no step begins, the step's next
        // hit is still ahead of the phase and no held note runs out. Such a
        // sample only counts the held notes down and advances the phase,
        // by the same arithmetic as the full pass, so every position and
        // gate stays exactly what the full pass would make it.
        if (stepStart || ! (phase + kHitTolerance < course.earliestHit)
            || (course.gatesHeld && ! countDownGatesUnlessOneEnds(course.quartersPerSample)))
        {
            playSample(*course.pattern, course, s, callback, context);
            // Hits played moved the roll counts on and notes may have started
            // or ended: find the step's next due hit and the held notes again.
            course.earliestHit = earliestPendingHit(*course.pattern, course.storage);
            course.gatesHeld = anyGateHeld();
        }

        phase += course.phasePerSample;
        if (phase >= kStepEnd)
            enterNextStep(store, course.steps);
    }
}

int Playback::passQuietSamples(const Store& store, int limit, double sampleRate, double tempoOverride)
{
    if (! playing || paused || limit < 1 || ! (sampleRate > 0.0))
        return std::max(limit, 0);
    if (&store != heldStore)
        return 0;
    // The conditions of render's fast path. What the course was worked out
    // for cannot change before a step begins, which ends the pass.
    const bool known = course.pattern != nullptr && course.patternNumber == pattern && course.step == step
                       && course.tempoOverride == tempoOverride && course.sampleRate == sampleRate;
    if (! known || stepStart)
        return 0;
    // The phase and the held notes' gates are counted in locals: as members
    // they would go through memory on every sample, and the sums are the
    // whole of the work here.
    std::array<double, kSynthLanes> gates {};
    std::copy_n(gateLeft.begin() + kFirstSynthPart, kSynthLanes, gates.begin());
    const bool gatesHeld = course.gatesHeld;
    const double gateStep = course.quartersPerSample;
    double at = phase;
    const double perSample = course.phasePerSample;
    const double dueAt = course.earliestHit;
    int passed = 0;
    bool stepEnds = false;
    while (passed < limit)
    {
        if (! (at + kHitTolerance < dueAt))
            break;
        if (gatesHeld && ! countDownGates(gates.data(), gateStep))
            break;
        at += perSample;
        ++passed;
        if (at >= kStepEnd)
        {
            stepEnds = true;
            break;
        }
    }
    std::copy_n(gates.begin(), kSynthLanes, gateLeft.begin() + kFirstSynthPart);
    phase = at;
    // As render(1) would: the wrap flag tells of the last sample passed.
    if (passed > 0)
        wrapped = false;
    if (stepEnds)
        enterNextStep(store, course.steps);
    return passed;
}

} // namespace kiv::seq
