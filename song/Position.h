#pragma once

#include <cstdint>

namespace kiv::song
{
constexpr int kMinNoteOffset = -24;
constexpr int kMaxNoteOffset = 24;

// One step of a song: a pattern and the synth transpose while it plays.
struct Position
{
    std::uint16_t pattern = 0; // 0..255
    std::int8_t noteOffset = 0; // semitones, -24..24

    bool operator==(const Position&) const = default;
};
} // namespace kiv::song
