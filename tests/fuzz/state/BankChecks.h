/*
 * Holds song banks to the limits declared with the song types, and compares two banks member by
 * member. The bank check runs the song check on every stored song and on the edit song, then tests
 * the selected index. The checks end in one helper that, unlike assert, still acts in release
 * builds.
 */
#pragma once

// What every song bank that a reader accepted must hold, and bank equality,
// for the state fuzz targets. A failed check aborts, which the fuzzer reports.
#include "song/Bank.h"
#include "song/SongName.h"
#include "state/TextCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kiv::fuzz
{
inline void require(bool condition)
{
    if (! condition)
        std::abort();
}

inline bool sameBank(const song::Bank& a, const song::Bank& b)
{
    return a.songs == b.songs && a.edit == b.edit && a.selected == b.selected && a.dirty == b.dirty;
}

inline void requireValidSong(const song::Song& s)
{
    require(s.name.size() <= song::kSongNameBytes && song::fitSongName(s.name) == s.name
            && state::isWellFormedUtf8(s.name));
    require(std::isfinite(s.tempo) && s.tempo >= song::kMinTempo && s.tempo <= song::kMaxTempo);
    require(s.nextSong < song::kSongs);
    require(s.positions.size() <= song::kMaxPositions && s.events.size() <= song::kMaxEvents);
    for (const auto& p : s.positions)
        require(p.pattern <= 255 && p.noteOffset >= song::kMinNoteOffset && p.noteOffset <= song::kMaxNoteOffset);
    // An event must point at an existing position, so a song without positions may hold no events.
    for (const auto& e : s.events)
        require(e.position < s.positions.size() && std::isfinite(e.beat) && std::isfinite(e.value)
                && static_cast<int>(e.type) < song::kEventTypes && song::isEventPart(e.part));
    // Neighbours that compare equal pass; only an event that belongs before its predecessor
    // aborts.
    require(std::is_sorted(s.events.begin(), s.events.end(), song::eventBefore));
}

inline void requireValidBank(const song::Bank& bank)
{
    for (const auto& s : bank.songs)
        requireValidSong(s);
    requireValidSong(bank.edit);
    require(bank.selected < song::kSongs);
}
} // namespace kiv::fuzz
