/*
 * Turns live playing into pattern steps. A timed note is snapped to the nearest step boundary and
 * wrapped into the played timeline; a held note first has its length converted to a gate, then
 * takes the same path. Rests, ties and pitch shifts edit steps in place.
 */
#include "seq/Pattern.h"

#include <algorithm>
#include <cmath>

namespace kiv::seq
{

bool Pattern::recordAtQuarter(int part, double quarter, int note, int gate)
{
    if (part < 0 || part >= kTracks || note < 0 || note > 127 || gate < kMinGate || gate > kMaxGate)
        return false;
    if (! std::isfinite(quarter))
        return false;
    const int n = timelineLength();
    if (n <= 0)
        return false;

    // Nearest step boundary, wrapped in floating point so that a far-away
    // quarter never overflows an integer conversion.
    const double nearest = std::floor(quarter / stepQuarters() + 0.5);
    // Dividing a huge but finite quarter can still overflow to infinity, and fmod would then give
    // NaN.
    if (! std::isfinite(nearest))
        return false;
    // With n = 16, a note at step 15.6 rounds to 16 and wraps to step 0, while -1 becomes 15.
    double wrapped = std::fmod(nearest, double(n));
    if (wrapped < 0.0)
        wrapped += double(n);
    const int s = storageIndex(std::clamp(int(wrapped), 0, n - 1));
    if (s < 0)
        return false;

    Step& st = steps[std::size_t(part)][std::size_t(s)];
    st.trigger = 1;
    st.note = std::uint8_t(note);
    st.gate = std::uint16_t(gate);
    st.tie = 0;
    return true;
}

bool Pattern::recordHeldAtQuarter(int part, double startQuarter, double endQuarter, int note)
{
    if (! isSynthPart(part) || note < 0 || note > 127)
        return false;
    if (! std::isfinite(startQuarter) || ! std::isfinite(endQuarter))
        return false;
    if (startQuarter < 0.0 || ! (startQuarter < endQuarter))
        return false;

    // std::round rounds halves away from zero; clamp before converting so an
    // enormous hold cannot overflow.
    const double hundredths = std::round((endQuarter - startQuarter) / stepQuarters() * 100.0);
    // A hold of 1.5 steps gives a gate of 150; anything under a quarter of a step is raised to 25.
    const int gate = int(std::clamp(hundredths, double(kMinGate), double(kMaxGate)));
    return recordAtQuarter(part, startQuarter, note, gate);
}

bool Pattern::recordRest(int part, int storageStep)
{
    if (part < 0 || part >= kTracks || storageStep < 0 || storageStep >= kMaxSteps)
        return false;
    // The note and gate stay stored, so setting the trigger again brings the old note back.
    Step& st = steps[std::size_t(part)][std::size_t(storageStep)];
    st.trigger = 0;
    st.tie = 0;
    return true;
}

bool Pattern::recordTie(int part, int storageStep)
{
    if (! isSynthPart(part))
        return false;
    const int t = timelineIndex(storageStep);
    if (t <= 0)
        return false; // outside the played range, or the first step: nothing to tie to

    auto& track = steps[std::size_t(part)];
    // Walks back over earlier ties to the note that began the chain, since that note's gate
    // carries the whole length. A rest on the way means there is nothing to continue.
    for (int i = t - 1; i >= 0; --i)
    {
        Step& prev = track[std::size_t(storageIndex(i))];
        if (prev.tie == 1)
            continue;
        if (prev.trigger != 1)
            return false;
        // Adds one step, so 75 becomes 175. Limiting before the addition caps the result: 12750
        // ends at 12800.
        prev.gate = std::uint16_t(std::min<int>(prev.gate, kMaxGate - 100) + 100);
        Step& st = track[std::size_t(storageStep)];
        st.trigger = 0;
        st.tie = 1;
        return true;
    }
    return false; // only ties before this step: no note to continue
}

bool Pattern::shiftNotes(int part, int semitones)
{
    if (! isSynthPart(part) || semitones < -24 || semitones > 24)
        return false;
    // Shifts untriggered and unplayed steps as well. Clamping loses the interval: 120 up 12 gives
    // 127, and back down 12 gives 115.
    for (Step& st : steps[std::size_t(part)])
        st.note = std::uint8_t(std::clamp(int(st.note) + semitones, 0, 127));
    return true;
}

} // namespace kiv::seq
