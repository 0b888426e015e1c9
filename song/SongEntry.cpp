/*
 * Bundles a song with its derived playback data and decides which song follows when one ends. Both
 * followingSong overloads share one template, which differs only in how it reaches the Song inside
 * an item.
 */
#include "song/SongEntry.h"

#include "song/Bank.h"

namespace kiv::song
{
namespace
{

// The result is an index into the same span, so a number past its end gives -1. A song with
// positions may name itself and then repeats.
template <typename SongOf, typename Item>
int following(std::span<const Item> items, int ended, SongOf songOf)
{
    if (ended < 0 || std::size_t(ended) >= items.size())
        return -1;
    const int next = nextSongNumber(songOf(items[std::size_t(ended)]));
    if (next < 0 || std::size_t(next) >= items.size() || songOf(items[std::size_t(next)]).positions.empty())
        return -1;
    return next;
}

} // namespace

SongEntry makeEntry(const Song& song, const Catalogue& catalogue)
{
    SongEntry entry;
    entry.song = song;
    entry.timeline = buildTimeline(song, catalogue);
    // The plan is built from the entry's timeline, so that has to be filled first.
    entry.plan = buildAutomationPlan(song, entry.timeline);
    return entry;
}

int nextSongNumber(const Song& song)
{
    if (! song.nextSongEnabled || song.nextSong >= kSongs)
        return -1;
    return song.nextSong;
}

int followingSong(std::span<const SongEntry> entries, int ended)
{
    return following(entries, ended, [](const SongEntry& e) -> const Song& { return e.song; });
}

int followingSong(std::span<const Song> songs, int ended)
{
    return following(songs, ended, [](const Song& s) -> const Song& { return s; });
}

} // namespace kiv::song
