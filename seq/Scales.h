#pragma once

#include <array>
#include <cstdint>

namespace kiv::seq
{

constexpr int kScaleCount = 31;
constexpr int kMaxScaleOffsets = 13;

// One arpeggio scale: semitone offsets from the root up to and including the
// octave (the last used offset is always 12).
struct Scale
{
    const char* name;
    std::array<std::int8_t, kMaxScaleOffsets> offsets;
    int count;
};

extern const std::array<Scale, kScaleCount> scales;

// The scale row for i clamped to 0..30.
const Scale& arpeggioScale(int i);

// Semitones of a scale degree from the root; degrees below 0 go below the
// root, degrees past the last offset continue in the next octaves.
int arpeggioScaleOffset(int scale, int degree);

} // namespace kiv::seq
