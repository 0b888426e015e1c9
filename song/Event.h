#pragma once

#include <cstdint>

namespace kiv::song
{
// What a recorded song event does when it is replayed.
enum class EventType : std::uint8_t
{
    Drum = 0,
    Keyboard = 1,
    Arp = 2,
    Knob = 3,
    Key = 4,
    Mute = 5,
    Solo = 6,
    Tempo = 7,
};

// One recorded song event, at a beat inside one of the song's positions.
struct Event
{
    double beat = 0.0;          // quarters from the start of its position
    std::uint16_t position = 0; // index into the song's positions
    EventType type = EventType::Drum;
    std::int16_t part = -1;     // -1 for song-wide events, else 0..15
    std::int16_t parameter = 0;
    float value = 0.0f;
};
} // namespace kiv::song
