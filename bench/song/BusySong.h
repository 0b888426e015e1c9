/*
 * Builds a deterministic song filled to the position and event limits, so benchmark runs always
 * work on the same load.
 */
#pragma once

#include "song/Song.h"

#include <cstddef>
#include <cstdint>

namespace kiv::song::bench
{
// 256 positions over `patterns` patterns and 20000 events spread across them:
// knob moves on several knobs, hits, notes, mutes and tempo changes.
inline Song busySong(int patterns, double tempo = 120.0)
{
    Song song;
    song.tempo = tempo;
    for (std::size_t i = 0; i < kMaxPositions; ++i)
        song.positions.push_back({ std::uint16_t(i % std::size_t(patterns)), std::int8_t(int(i % 7) - 3) });
    const EventType types[] = { EventType::Knob,     EventType::Knob, EventType::Knob,  EventType::Drum,
                                EventType::Keyboard, EventType::Mute, EventType::Tempo, EventType::Key };
    // Rounding up keeps every event inside the song: 20000 / 256 + 1 gives 79 per position, so
    // event 19999 lands on position 253. With 78 it would land on 256, one past the last position.
    const std::size_t perPosition = kMaxEvents / kMaxPositions + 1;
    for (std::size_t k = 0; k < kMaxEvents; ++k)
    {
        Event e;
        e.position = std::uint16_t(k / perPosition);
        // Beats climb from 0 to just under 4 within a position (78 * 4 / 79 is about 3.95), so
        // events are appended already ordered by position and beat.
        e.beat = double(k % perPosition) * 4.0 / double(perPosition);
        e.type = types[k % 8];
        e.part = std::int16_t(e.type == EventType::Tempo ? -1 : k % 14);
        e.parameter = std::int16_t(k % 5);
        e.value = e.type == EventType::Tempo ? float(100 + k % 60) : float(k % 128);
        song.events.push_back(e);
    }
    return song;
}
} // namespace kiv::song::bench
