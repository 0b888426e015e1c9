#include "song/Playback.h"

#include "seq/Pattern.h"
#include "seq/Store.h"
#include "song/EventRules.h"

#include <cmath>

namespace kiv::song
{
namespace
{

constexpr double kStepTolerance = 1e-10;
constexpr double kEventTolerance = 1e-9;
// A sample rate at which one more sample advances the sequencer by nothing
// that matters, but plays (silently) the hits due at its phase.
constexpr double kInstantRate = 1e12;

void ignoreEvent(void*, const seq::Event&) { }

} // namespace

bool Playback::seek(const Song& song, const seq::Store& store, std::size_t at, double target)
{
    if (at >= song.positions.size() || ! std::isfinite(target))
        return false;
    const seq::Pattern& pattern = store.patternForPlay(song.positions[at].pattern);
    const double stepQuarters = pattern.stepQuarters();
    const int steps = pattern.timelineLength();
    if (! (stepQuarters > 0.0) || steps < 1 || ! (target >= 0.0) || ! (target < stepQuarters * steps))
        return false;
    // A beat within rounding of the pattern end is at its end, not inside it.
    const double wholeSteps = std::floor(target / stepQuarters + kStepTolerance);
    if (wholeSteps >= steps)
        return false;

    start(song, store, at);

    // Fast-forward the sequencer silently: whole steps at one step per sample,
    // then the remainder of the step in one sample.
    const int c = int(wholeSteps);
    if (c > 0)
        sequencer.render(store, c, 120.0 / (60.0 * stepQuarters), 120.0, &ignoreEvent, nullptr);
    const double rest = target - c * stepQuarters;
    if (rest > kStepTolerance)
    {
        sequencer.render(store, 1, 120.0 / (rest * 60.0), 120.0, &ignoreEvent, nullptr);
        sequencer.render(store, 1, kInstantRate, 120.0, &ignoreEvent, nullptr);
    }

    // Replay the song's rules and the tempo and mute events up to the target.
    beat = target;
    tempo = song.tempo;
    mutes = 0;
    nextEvent = 0;
    const std::vector<Event>& events = song.events;
    for (std::size_t i = 0; i <= at; ++i)
    {
        const int p = song.positions[i].pattern;
        const bool patternChanged = i == 0 || p != song.positions[i - 1].pattern;
        if (catalogue != nullptr && (i == 0 || (! song.muteHold && patternChanged)))
            mutes = infoOf(*catalogue, p).mutes;
        if (! song.tempoLock && patternChanged)
            tempo = store.patternForPlay(p).tempo;
        for (; nextEvent < events.size() && events[nextEvent].position <= i; ++nextEvent)
        {
            const Event& e = events[nextEvent];
            if (i == at && ! (e.beat < target - kEventTolerance))
                break;
            rules::applyMute(e, mutes);
            rules::applyTempo(e, tempo);
        }
    }

    keepTempo = true;
    keepMutes = true;
    sequencer.paused = true;
    paused = true;
    return true;
}

} // namespace kiv::song
