#pragma once

#include "song/Bank.h"
#include "song/PatternInfo.h"
#include "song/SongEntry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace kiv::core
{
// One song ready to play. `generation` names this version of the entry;
// `layout` names its positions and events, the part that the song player's
// position and event indices point into. An edit of the tempo or a switch
// gives a new generation under the same layout; an edit of positions or
// events gives a new layout too.
struct PublishedSongEntry
{
    std::uint64_t generation = 0;
    std::uint64_t layout = 0;
    song::SongEntry entry;
};

// The song snapshot the audio thread plays: the 64 songs with their timelines
// and automation plans, the pattern catalogue they were laid out with, and the
// selected song. Built on the message thread and never changed once published.
struct PublishedSong
{
    // Shared with the previous snapshot where a song did not change, so a
    // publication rebuilds only the songs that did.
    std::array<std::shared_ptr<const PublishedSongEntry>, song::kSongs> entries;
    song::Catalogue catalog {};
    std::uint8_t selectedSong = 0;

    // The audio thread reads entries only through this: it dereferences the
    // shared pointers, never copies or drops one.
    const PublishedSongEntry& entry(int song) const
    {
        return *entries[static_cast<std::size_t>(std::clamp(song, 0, song::kSongs - 1))];
    }
};

// Builds the snapshot of a bank (the edit song stands for the selected slot, so
// unsaved edits play). An entry whose song and timeline equal those of the
// same slot in `previous` is shared with it and keeps its numbers; every other
// entry takes new numbers from `counter`. Throws only before returning, when
// memory runs out.
std::shared_ptr<const PublishedSong> buildPublishedSong(const song::Bank& bank, const song::Catalogue& catalogue,
                                                        const PublishedSong* previous, std::uint64_t& counter);
} // namespace kiv::core
