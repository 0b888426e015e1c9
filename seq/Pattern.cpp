/*
 * Maps between two ways of numbering a pattern's steps and guards edits to its fields. Storage
 * always gives a page kStepsPerPage slots, while the timeline counts only the first lastStep of
 * each page, so the two differ whenever lastStep is shorter. The setters check their arguments
 * before writing: a false return means the pattern is unchanged.
 */
#include "seq/Pattern.h"

namespace kiv::seq
{

namespace
{

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool validPart(int part) { return inRange(part, 0, kTracks - 1); }
bool validStep(int step) { return inRange(step, 0, kMaxSteps - 1); }
bool validNote(int note) { return inRange(note, 0, 127); }
bool validGate(int gate) { return inRange(gate, kMinGate, kMaxGate); }

} // namespace

int Pattern::timelineLength() const
{
    // A layout beyond 8 pages of 16 (only reachable by writing the fields
    // directly) would map timeline steps past the storage; treat it as empty.
    if (length > kPages || lastStep > kStepsPerPage)
        return 0;
    return int(length) * int(lastStep);
}

// With lastStep 12, timeline step 14 is step 2 of page 1 and gives 2 + 16 = 18. A lastStep of 0
// makes the timeline empty, so the range test also prevents a division by zero.
int Pattern::storageIndex(int timelineStep) const
{
    if (timelineStep < 0 || timelineStep >= timelineLength())
        return -1;
    return timelineStep % lastStep + (timelineStep / lastStep) * kStepsPerPage;
}

// The reverse of storageIndex: with lastStep 12 and two pages, slot 18 gives 2 + 12 = 14. Slot 13
// lies in the unplayed tail of page 0 and gives -1.
int Pattern::timelineIndex(int storageStep) const
{
    if (! validStep(storageStep))
        return -1;
    const int page = storageStep / kStepsPerPage;
    const int inPage = storageStep % kStepsPerPage;
    if (page >= length || inPage >= lastStep)
        return -1;
    return inPage + page * lastStep;
}

// Takes a page and a step within it, so page 2, step 3 is slot 35. Steps outside the current
// layout give -1, even though storage exists for them.
int Pattern::pageStep(int page, int step) const
{
    if (page < 0 || page >= length || step < 0 || step >= lastStep)
        return -1;
    return page * kStepsPerPage + step;
}

// Length of one step in quarter notes; a beat value outside the enum counts as a sixteenth.
double Pattern::stepQuarters() const
{
    switch (beat)
    {
        case Beat::ThirtySecond: return 0.125;
        case Beat::EighthTriplet: return 1.0 / 3.0;
        case Beat::SixteenthTriplet: return 1.0 / 6.0;
        case Beat::Sixteenth:
        default: return 0.25;
    }
}

bool Pattern::setLength(int pages)
{
    if (! inRange(pages, 1, kPages))
        return false;
    length = std::uint8_t(pages);
    return true;
}

bool Pattern::setBeat(Beat value)
{
    const auto raw = static_cast<std::uint8_t>(value);
    // The enum can hold a number cast from outside, so the raw value is compared with the highest
    // accepted one.
    if (raw > static_cast<std::uint8_t>(Beat::SixteenthTriplet))
        return false;
    beat = value;
    const bool triplet = value == Beat::EighthTriplet || value == Beat::SixteenthTriplet;
    // Changing the beat overwrites lastStep, so a custom value has to be set after the beat, not
    // before.
    lastStep = triplet ? 12 : 16;
    return true;
}

bool Pattern::setLastStep(int value)
{
    if (! inRange(value, 1, kStepsPerPage))
        return false;
    lastStep = std::uint8_t(value);
    return true;
}

bool Pattern::setSwing(int value)
{
    if (! inRange(value, 50, 75))
        return false;
    swing = std::uint8_t(value);
    return true;
}

bool Pattern::setRollType(int value)
{
    if (! inRange(value, 2, 4))
        return false;
    rollType = std::uint8_t(value);
    return true;
}

bool Pattern::setArpScale(int value)
{
    if (! inRange(value, 0, 30))
        return false;
    arpScale = std::uint8_t(value);
    return true;
}

// This is the note the arpeggiator starts from when no key is held; the array has entries for
// synth parts only, hence the shifted index.
bool Pattern::setArpCenterNote(int part, int note)
{
    if (! isSynthPart(part) || ! validNote(note))
        return false;
    arpCenterNotes[std::size_t(part - kFirstSynthPart)] = std::uint8_t(note);
    return true;
}

// Replaces the whole step and clears its tie. Drum parts are accepted here with a note and gate,
// whereas setNote and setGate take synth parts only.
bool Pattern::setStep(int part, int storageStep, bool trigger, int note, int gate)
{
    if (! validPart(part) || ! validStep(storageStep) || ! validNote(note) || ! validGate(gate))
        return false;
    Step& s = steps[std::size_t(part)][std::size_t(storageStep)];
    s.trigger = trigger ? 1 : 0;
    s.note = std::uint8_t(note);
    s.gate = std::uint16_t(gate);
    s.tie = 0;
    return true;
}

// Note and gate stay in the step, so switching it off and on again brings back the same note. The
// tie is lost either way.
bool Pattern::setTrigger(int part, int storageStep, bool trigger)
{
    if (! validPart(part) || ! validStep(storageStep))
        return false;
    Step& s = steps[std::size_t(part)][std::size_t(storageStep)];
    s.trigger = trigger ? 1 : 0;
    s.tie = 0;
    return true;
}

// Leaves trigger, gate and tie alone, so a step that is switched off can be given its note in
// advance.
bool Pattern::setNote(int part, int storageStep, int note)
{
    if (! isSynthPart(part) || ! validStep(storageStep) || ! validNote(note))
        return false;
    steps[std::size_t(part)][std::size_t(storageStep)].note = std::uint8_t(note);
    return true;
}

bool Pattern::setGate(int part, int storageStep, int gate)
{
    if (! isSynthPart(part) || ! validStep(storageStep) || ! validGate(gate))
        return false;
    steps[std::size_t(part)][std::size_t(storageStep)].gate = std::uint16_t(gate);
    return true;
}

} // namespace kiv::seq
