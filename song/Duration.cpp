/*
 * Adds up a song's playing time segment by segment, each at the tempo in force, and carries that
 * tempo from one position into the next.
 */
#include "song/Duration.h"

#include <cmath>

namespace kiv::song
{
Duration durationSeconds(const Song& song, const Timeline& timeline)
{
    const auto count = song.positions.size();
    if (count == 0 || timeline.starts.size() != count + 1 || timeline.tempos.size() != count)
        return {};

    double t = timeline.tempos[0];
    double seconds = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Repeating the same pattern keeps the running tempo, including one set by an event.
        if (i > 0 && ! song.tempoLock && song.positions[i].pattern != song.positions[i - 1].pattern)
            t = timeline.tempos[i];
        const double length = timeline.starts[i + 1] - timeline.starts[i];
        double done = 0.0;
        for (const auto& event : song.events)
        {
            if (event.position != i || event.type != EventType::Tempo)
                continue;
            const double v = event.value;
            if (event.beat >= done && event.beat < length && std::isfinite(v) && v >= kMinTempo && v <= kMaxTempo)
            {
                // At 120 bpm, 2 quarters add 2 * 60 / 120 = 1 second.
                seconds += (event.beat - done) * 60.0 / t;
                t = v;
                done = event.beat;
            }
        }
        seconds += (length - done) * 60.0 / t;
    }
    return { seconds, t };
}
} // namespace kiv::song
