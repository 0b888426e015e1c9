#include "song/Song.h"

#include <algorithm>
#include <cmath>

namespace kiv::song
{

namespace
{
bool acceptable(const Song& song, const Event& event)
{
    return song.events.size() < kMaxEvents && event.position < song.positions.size() && std::isfinite(event.beat)
           && std::isfinite(event.value) && isEventPart(event.part);
}
} // namespace

bool Song::appendEvent(const Event& event)
{
    if (! acceptable(*this, event))
        return false;
    events.push_back(event);
    return true;
}

bool Song::addEvent(const Event& event)
{
    if (! acceptable(*this, event))
        return false;
    // The list is kept sorted, so inserting after every equal key is the same as
    // appending and sorting stably, without sorting 20000 events per insert.
    const auto at = std::upper_bound(events.begin(), events.end(), event, eventBefore);
    events.insert(at, event);
    return true;
}

void Song::sortEvents() { std::stable_sort(events.begin(), events.end(), eventBefore); }

} // namespace kiv::song
