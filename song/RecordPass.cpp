#include "song/Song.h"

#include <algorithm>
#include <cmath>

namespace kiv::song
{
namespace
{

// A recorded time turned into (position, beat) and back may differ from the
// captured one in its last bit; such an event still belongs to its pass.
constexpr double kRoundTrip = 1e-9;

bool recordedType(const std::vector<EventType>& types, EventType type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

bool Song::recordPass(double start, double end, const std::vector<EventType>& types, const std::vector<Event>& pass,
                      const std::vector<double>& starts)
{
    if (! (start >= 0.0) || ! (start < end) || starts.size() != positions.size() + 1)
        return false;

    for (const Event& e : pass)
    {
        if (e.position >= positions.size() || ! std::isfinite(e.beat) || ! std::isfinite(e.value)
            || ! isEventPart(e.part))
            return false;
        const double positionStart = starts[e.position];
        const double length = starts[std::size_t(e.position) + 1] - positionStart;
        if (! (e.beat >= 0.0) || ! (e.beat < length))
            return false;
        const double at = positionStart + e.beat;
        if (! (at >= start - kRoundTrip) || ! (at < end))
            return false;
    }

    const auto replaced = [&](const Event& e)
    {
        if (e.position >= positions.size() || ! recordedType(types, e.type))
            return false;
        const double at = starts[e.position] + e.beat;
        return at >= start && at < end;
    };
    const auto replacedCount = std::size_t(std::count_if(events.begin(), events.end(), replaced));
    if (events.size() - replacedCount + pass.size() > kMaxEvents)
        return false;

    // Built aside and swapped in, so a failed allocation leaves the song as it was.
    std::vector<Event> merged;
    merged.reserve(events.size() - replacedCount + pass.size());
    for (const Event& e : events)
        if (! replaced(e))
            merged.push_back(e);
    merged.insert(merged.end(), pass.begin(), pass.end());
    std::stable_sort(merged.begin(), merged.end(), eventBefore);
    events = std::move(merged);
    return true;
}

} // namespace kiv::song
