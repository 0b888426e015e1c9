#pragma once

#include "song/AutomationPlan.h"
#include "song/PatternInfo.h"
#include "song/Song.h"
#include "song/Timeline.h"

#include <span>

namespace kiv::song
{
// A song ready to play: the song with its timeline and automation plan, as a
// published song snapshot holds it for each of the 64 songs.
struct SongEntry
{
    Song song;
    Timeline timeline;
    AutomationPlan plan;
};

SongEntry makeEntry(const Song& song, const Catalogue& catalogue);

// The song named to follow this one: 0..63, or -1 when the switch is off or
// the number is out of range.
int nextSongNumber(const Song& song);

// The song that plays after song `ended` has run past its last position, or
// -1 when playback ends there: no next song, or a next song without positions
// (which would have nothing to play).
int followingSong(std::span<const SongEntry> entries, int ended);
int followingSong(std::span<const Song> songs, int ended);
} // namespace kiv::song
