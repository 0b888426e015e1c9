/*
 * Generates the arpeggiator's Trigger and Release events sample by sample. The setters only change
 * state or mark a release as owed; render() emits the events through the callback. Two clocks run
 * side by side there: phase counts the fraction of the current step, and gateLeft counts the
 * quarters until the sounding synth note ends. Both carry over between blocks.
 */
#include "seq/Arpeggiator.h"

#include "seq/Pattern.h"
#include "seq/Scales.h"

#include <algorithm>
#include <cmath>

namespace kiv::seq
{
namespace
{

// Slightly below 1, because a phase summed from many small increments can land just short of the
// step end.
constexpr double kStepEnd = 0.9999999999;
// See the gate tolerance of pattern playback: a gate of exactly one step ends
// at the boundary rather than by rounding luck.
constexpr double kGateTolerance = 1e-9;

float clampPosition(float v)
{
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; // NaN goes to 0
}

Event arpEvent(EventType type, int offset, int part, int note)
{
    Event e;
    e.type = type;
    e.offset = offset;
    e.part = static_cast<std::uint8_t>(part);
    e.note = static_cast<std::uint8_t>(note);
    return e;
}

} // namespace

// gateLeft is above zero only for a synth note, so leaving a drum part owes no release.
bool Arpeggiator::setPart(int newPart)
{
    if (newPart < 0 || newPart > kLastSynthPart)
        return false;
    // A release already pending names the part whose note sounds; keep it.
    if (newPart != part && gateLeft > 0.0 && ! releasePending)
    {
        releasePending = true;
        previousPart = part;
    }
    part = newPart;
    return true;
}

void Arpeggiator::setPositions(float a, float b) { positions = { clampPosition(a), clampPosition(b) }; }

void Arpeggiator::setRateControl(int which) { rateControl = which != 0 ? 1 : 0; }

// A new touch starts the cycle again and plays on the next rendered sample, unless keepPhase is
// set. Lifting the touch cannot emit anything here, so it leaves the release to render().
void Arpeggiator::setTouch(bool touch, bool keepPhase)
{
    if (touch)
    {
        if (! touching && ! keepPhase)
        {
            phase = 0.0;
            index = 0;
            stepDue = true;
        }
    }
    else if (touching && gateLeft > 0.0 && ! releasePending)
    {
        releasePending = true;
        previousPart = part;
    }
    touching = touch;
}

bool Arpeggiator::setHeldNote(int note, bool on)
{
    if (note < 0 || note > 127)
        return false;
    bool& slot = held[static_cast<std::size_t>(note)];
    // Repeating the same state must not count the key twice, as heldCount has to match the array.
    if (slot != on)
    {
        slot = on;
        heldCount += on ? 1 : -1;
        index = 0;
    }
    return true;
}

// Counts held keys from the lowest and wraps both ways: with 60, 64 and 67 held, n = 4 gives 64
// and n = -1 gives 67.
int Arpeggiator::heldNoteAt(int n) const
{
    if (heldCount <= 0)
        return -1;
    int k = n % heldCount;
    if (k < 0)
        k += heldCount;
    for (int note = 0; note < 128; ++note)
    {
        if (! held[static_cast<std::size_t>(note)])
            continue;
        if (k == 0)
            return note;
        --k;
    }
    return -1;
}

// Leaves the part, positions and held keys alone. A release still owed is dropped without an
// event, so the owner must end that note.
void Arpeggiator::reset()
{
    index = 0;
    touching = false;
    releasePending = false;
    phase = 0.0;
    gateLeft = 0.0;
    stepDue = true;
}

// Unlike reset(), this keeps the touch, so playing goes on from a fresh step after a seek.
void Arpeggiator::rephase()
{
    index = 0;
    releasePending = false;
    stepDue = true;
    phase = 0.0;
    gateLeft = 0.0;
}

void Arpeggiator::render(const Pattern& pattern, int samples, double sampleRate, double tempo, EventCallback callback,
                         void* context)
{
    // The negated comparisons also turn away NaN, which a plain "<= 0" test would let through.
    if (! (tempo > 0.0) || ! std::isfinite(tempo) || ! (sampleRate > 0.0) || samples < 1 || callback == nullptr)
        return;
    // Untouched and with no release owed, nothing below would act.
    if (! touching && ! releasePending)
        return;

    const int which = rateControl != 0 ? 1 : 0;
    const double rate = clampPosition(positions[static_cast<std::size_t>(which)]);
    const double pitch = clampPosition(positions[static_cast<std::size_t>(1 - which)]);
    // Four drum rates: 0.6 gives r = 2, a step of 1/4 quarter. A full 1.0 would give 4, hence the
    // clamp to 3.
    const int r = std::clamp(static_cast<int>(rate * 4.0), 0, 3);
    const bool synth = isSynthPart(part);
    const double stepLength = synth ? 0.25 : 1.0 / static_cast<double>(1 << r);

    // Comes before the touch test so that a lifted ribbon still gets its release.
    if (releasePending)
    {
        callback(context, arpEvent(EventType::Release, 0, previousPart, 60));
        gateLeft = 0.0;
        releasePending = false;
    }
    if (! touching)
        return;

    const double qps = tempo / (sampleRate * 60.0);
    // The middle position gives degree 0, and the ends give -8 and 8.
    const int degree = static_cast<int>(std::round((pitch - 0.5) * 16.0));

    for (int i = 0; i < samples; ++i)
    {
        // The gate runs before the step test, so a full-length note is released before the next
        // trigger on the same sample.
        if (synth && gateLeft > 0.0)
        {
            gateLeft -= qps;
            if (gateLeft <= kGateTolerance)
            {
                gateLeft = 0.0;
                callback(context, arpEvent(EventType::Release, i, part, 60));
            }
        }
        if (stepDue || phase <= 1e-10)
        {
            int note = 60;
            if (synth)
            {
                int base = heldCount > 0 ? heldNoteAt(index) : -1;
                if (base < 0)
                    base = pattern.arpCenterNotes[static_cast<std::size_t>(part - kFirstSynthPart)];
                else
                    index = (index + 1) % heldCount;
                note = std::clamp(base + arpeggioScaleOffset(pattern.arpScale, degree), 0, 127);
                // The gate runs from a quarter of the step at rate 0 to the whole step at rate 1.
                gateLeft = (0.25 + 0.75 * rate) * stepLength;
            }
            callback(context, arpEvent(EventType::Trigger, i, part, note));
            stepDue = false;
        }
        phase += qps / stepLength;
        if (phase >= kStepEnd)
        {
            // Keeping the remainder stops steps from drifting; the floor at 0 covers a phase that
            // ended just under 1.
            phase = std::max(phase - 1.0, 0.0);
            stepDue = true;
        }
    }
}

} // namespace kiv::seq
