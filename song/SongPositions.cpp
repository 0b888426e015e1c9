/*
 * Edits a song's position list and keeps its events attached to the right positions. Events refer
 * to positions by index, so each insertion or removal also renumbers the events behind it.
 */
#include "song/SongPositions.h"

#include <algorithm>

namespace kiv::song
{

bool insertPosition(Song& song, std::size_t at, const Position& position)
{
    if (song.positions.size() >= kMaxPositions || at > song.positions.size())
        return false;
    song.positions.insert(song.positions.begin() + std::ptrdiff_t(at), position);
    // Every moved event goes up by one, so the (position, beat) order holds.
    for (auto& event : song.events)
        if (event.position >= at)
            ++event.position;
    return true;
}

bool removePosition(Song& song, std::size_t at)
{
    if (at >= song.positions.size())
        return false;
    song.positions.erase(song.positions.begin() + std::ptrdiff_t(at));
    // Must come before the renumbering: otherwise events from position at + 1 would move onto `at`
    // and be erased too.
    std::erase_if(song.events, [at](const Event& event) { return event.position == at; });
    for (auto& event : song.events)
        if (event.position > at)
            --event.position;
    return true;
}

std::size_t eraseEventsBetween(Song& song, const std::vector<double>& starts, double from, double to)
{
    return std::erase_if(song.events,
                         [&](const Event& event)
                         {
                             // An event without a start has no song time and is kept.
                             if (event.position >= starts.size())
                                 return false;
                             // With starts 0, 4, 8, an event at position 1, beat 1.5 has time 5.5.
                             const double time = starts[event.position] + event.beat;
                             return time >= from && time < to;
                         });
}

} // namespace kiv::song
