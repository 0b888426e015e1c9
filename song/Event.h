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

constexpr int kEventTypes = 8;
constexpr int kFirstEventPart = -1; // -1: a song-wide event
constexpr int kLastEventPart = 15;
constexpr double kMinTempo = 20.0;
constexpr double kMaxTempo = 300.0;

// The name the studio's event list shows; "" for a value outside the table.
constexpr const char* eventTypeName(EventType type)
{
    switch (type)
    {
        case EventType::Drum: return "Drum";
        case EventType::Keyboard: return "Keyboard";
        case EventType::Arp: return "Arp";
        case EventType::Knob: return "Knob";
        case EventType::Key: return "Key";
        case EventType::Mute: return "Mute";
        case EventType::Solo: return "Solo";
        case EventType::Tempo: return "Tempo";
    }
    return "";
}

constexpr bool isEventPart(int part) { return part >= kFirstEventPart && part <= kLastEventPart; }

// One recorded song event, at a beat inside one of the song's positions.
struct Event
{
    double beat = 0.0; // quarters from the start of its position
    std::uint16_t position = 0; // index into the song's positions
    EventType type = EventType::Drum;
    std::int16_t part = -1; // -1 for song-wide events, else 0..15
    std::int16_t parameter = 0;
    float value = 0.0f;

    bool operator==(const Event&) const = default;
};

// Song order: by position, then by beat; callers keep equal keys in insertion order.
constexpr bool eventBefore(const Event& a, const Event& b)
{
    return a.position != b.position ? a.position < b.position : a.beat < b.beat;
}
} // namespace kiv::song
