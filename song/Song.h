#pragma once

#include "song/Event.h"
#include "song/Position.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::song
{
constexpr std::size_t kMaxPositions = 256;
constexpr std::size_t kMaxEvents = 20000;

// A song: patterns strung into positions, plus the events recorded over them.
// `events` stays sorted by (position, beat), equal keys in insertion order.
struct Song
{
    std::string name = "Untitled"; // at most 8 bytes once written to the bank
    double tempo = 120.0;
    bool tempoLock = false; // the song tempo overrides the patterns' tempos
    bool muteHold = false; // part mutes carry over between positions
    std::uint8_t nextSong = 0; // 0..63
    bool nextSongEnabled = false;
    std::vector<Position> positions; // at most 256
    std::vector<Event> events; // at most 20000

    bool operator==(const Song&) const = default;

    // Inserts in song order. Refused when the song is full, the position does
    // not exist, the beat or value is not finite or the part is outside -1..15.
    bool addEvent(const Event& event);

    // As addEvent, but appended at the end whatever its place: a loader adds a
    // whole list this way and then calls sortEvents once.
    bool appendEvent(const Event& event);

    // Stable sort by (position, beat).
    void sortEvents();

    // Merges one recorded pass. Inside [start, end) in song quarters, every
    // event of a type in `types` is replaced by `pass`; everything else stays.
    // `starts` is the song's timeline starts. Refused whole (nothing changed)
    // when any new event is invalid or the song would hold too many events.
    bool recordPass(double start, double end, const std::vector<EventType>& types, const std::vector<Event>& pass,
                    const std::vector<double>& starts);
};
} // namespace kiv::song
