#pragma once

#include <array>

namespace kiv::synth
{
// Semitone intervals of the four notes of each chord, selected by edit 1 in chord mode.
inline constexpr std::array<std::array<int, 4>, 16> chordIntervals = { {
    { 0, 4, 7, 12 },
    { 0, 4, 7, 9 },
    { 0, 4, 7, 10 },
    { 0, 4, 7, 11 },
    { 0, 3, 6, 10 },
    { 0, 3, 7, 12 },
    { 0, 3, 7, 9 },
    { 0, 3, 7, 10 },
    { 0, 3, 7, 11 },
    { 0, 3, 6, 12 },
    { 0, 3, 6, 9 },
    { 0, 3, 6, 10 },
    { 0, 4, 8, 12 },
    { 0, 4, 8, 10 },
    { 0, 5, 7, 12 },
    { 0, 5, 7, 10 },
} };
} // namespace kiv::synth
