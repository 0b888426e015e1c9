/*
 * Lays a song's positions end to end in quarters and finds the position at a given time. Tempo and
 * mutes carry from one position to the next until a pattern change replaces them, unless the
 * song's settings hold them.
 */
#include "song/Timeline.h"

#include <algorithm>
#include <cmath>

namespace kiv::song
{

Timeline buildTimeline(const Song& song, const Catalogue& catalogue)
{
    Timeline timeline;
    const std::size_t count = song.positions.size();
    timeline.starts.reserve(count + 1);
    timeline.tempos.reserve(count);
    timeline.mutes.reserve(count);

    double tempo = song.tempo;
    std::uint16_t mask = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const int pattern = song.positions[i].pattern;
        const PatternInfo& info = infoOf(catalogue, pattern);
        const bool patternChanged = i == 0 || pattern != song.positions[i - 1].pattern;

        if (! song.tempoLock && patternChanged)
            tempo = info.tempo;
        timeline.tempos.push_back(tempo);

        // With muteHold on, the first position's mutes last for the whole song.
        if (i == 0 || (! song.muteHold && patternChanged))
            mask = info.mutes;
        timeline.mutes.push_back(mask);

        // Without a length in quarters, steps count as a quarter of one: 16 steps give 4.0, and
        // zero steps still give 0.25.
        const double length = info.quarters > 0.0 ? info.quarters : std::max(info.steps, 1) * 0.25;
        timeline.starts.push_back(timeline.starts.back() + length);
    }
    return timeline;
}

int positionAt(const std::vector<double>& starts, double quarter)
{
    if (starts.size() < 2 || ! std::isfinite(quarter) || quarter < starts.front() || ! (quarter < starts.back()))
        return -1;
    // The last start at or before the time; a position of zero length is passed over.
    const auto after = std::upper_bound(starts.begin(), starts.end(), quarter);
    // For starts 0, 4, 4, 8 and time 4, the first later start is at index 3, so position 2 is
    // returned.
    return int(after - starts.begin()) - 1;
}

} // namespace kiv::song
