#pragma once

#include "song/PatternInfo.h"
#include "song/Song.h"

#include <cstdint>
#include <vector>

namespace kiv::song
{
// A song laid out in quarters: where each position starts (one entry more than
// positions, the last one the song length), and the tempo and part mutes that
// the song's rules give each position.
struct Timeline
{
    std::vector<double> starts { 0.0 };
    std::vector<double> tempos;
    std::vector<std::uint16_t> mutes;

    bool operator==(const Timeline&) const = default;

    double length() const { return starts.empty() ? 0.0 : starts.back(); }
    bool matches(const Song& song) const
    {
        return starts.size() == song.positions.size() + 1 && tempos.size() == song.positions.size();
    }
};

// Recorded tempo and mute events are not part of the timeline; playback and the
// automation plan apply them on top.
Timeline buildTimeline(const Song& song, const Catalogue& catalogue);

// The position that plays at a song time: the last i with starts[i] <= quarter,
// or -1 when the time lies before the start, at or past the end, or is not finite.
int positionAt(const std::vector<double>& starts, double quarter);
} // namespace kiv::song
