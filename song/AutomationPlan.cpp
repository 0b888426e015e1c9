/*
 * Links each placed knob event to the next placed one for the same part and parameter, with the
 * value to reach and the time until then in quarters and seconds. A forward walk first gives the
 * events their moments, following tempo changes; a backward walk then pairs them up.
 */
#include "song/AutomationPlan.h"

#include "song/EventRules.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace kiv::song
{
namespace
{

struct Moment
{
    double quarter = 0.0;
    double second = 0.0;
    bool placed = false; // false for an event outside the song's positions
};

// Song time and real time of every event, walking the positions with the
// tempo in force: the timeline's tempo where the rules change it, and
// recorded "Tempo" events from their beat on.
std::vector<Moment> placeEvents(const Song& song, const Timeline& timeline)
{
    const auto& events = song.events;
    std::vector<Moment> moments(events.size());
    double seconds = 0.0;
    double tempo = 0.0;
    std::size_t e = 0;
    for (std::size_t i = 0; i < song.positions.size(); ++i)
    {
        const bool patternChanged = i > 0 && song.positions[i].pattern != song.positions[i - 1].pattern;
        if (i == 0 || (! song.tempoLock && patternChanged))
            tempo = timeline.tempos[i];
        const double start = timeline.starts[i];
        const double length = timeline.starts[i + 1] - start;
        double cursor = 0.0;
        // The event index carries on across positions, so the whole walk is one pass over the
        // events.
        for (; e < events.size() && events[e].position <= i; ++e)
        {
            if (events[e].position != i)
                continue; // out of order: left unplaced
            // A beat before the previous event or past the position's end is pulled into range, so
            // time never runs backwards.
            const double b = std::clamp(events[e].beat, cursor, std::max(length, cursor));
            seconds += (b - cursor) * 60.0 / tempo;
            moments[e] = { start + b, seconds, true };
            // The new tempo counts from this beat on. In a position of 4 quarters at 120, a change
            // to 60 at beat 2 gives 1 second before it and 2 after.
            rules::applyTempo(events[e], tempo);
            cursor = b;
        }
        seconds += std::max(length - cursor, 0.0) * 60.0 / tempo;
    }
    return moments;
}

std::uint32_t keyOf(const Event& e)
{
    // The 16-bit casts keep a negative parameter from spilling into the part's half.
    return std::uint32_t(std::uint16_t(e.part)) * 65536u + std::uint32_t(std::uint16_t(e.parameter));
}

} // namespace

AutomationPlan buildAutomationPlan(const Song& song, const Timeline& timeline)
{
    AutomationPlan plan(song.events.size());
    if (! timeline.matches(song))
        return plan;

    const std::vector<Moment> moments = placeEvents(song, timeline);
    // Maps each key to the nearest later event seen so far. Events at quarters 0, 2 and 5 are
    // visited as 5, 2, 0: the one at 2 links to 5 (3 quarters), the one at 0 to 2, and the last
    // stays unlinked.
    std::unordered_map<std::uint32_t, std::size_t> next;
    next.reserve(64);
    for (std::size_t k = song.events.size(); k-- > 0;)
    {
        const Event& e = song.events[k];
        if (e.type != EventType::Knob || ! moments[k].placed)
            continue;
        const std::uint32_t key = keyOf(e);
        const auto found = next.find(key);
        if (found != next.end())
        {
            const std::size_t n = found->second;
            AutomationLink& link = plan[k];
            link.linked = true;
            link.targetValue = song.events[n].value;
            link.quarters = std::max(moments[n].quarter - moments[k].quarter, 0.0);
            link.seconds = std::max(moments[n].second - moments[k].second, 0.0);
            found->second = k;
        }
        else
        {
            next.emplace(key, k);
        }
    }
    return plan;
}

} // namespace kiv::song
