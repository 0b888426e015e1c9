/*
 * Turns a scale number and a scale degree into a semitone offset, using a constant table with one
 * row per scale. The offset routine fetches its row through the clamping lookup, so a scale number
 * out of range still reads a real row: -5 reads the first, 99 the last.
 */
#include "seq/Scales.h"

#include <algorithm>
#include <climits>

namespace kiv::seq
{

// A row's count must equal the number of offsets it lists, because the array entries after them
// are zero padding. A count of 1 would make arpeggioScaleOffset divide by zero.
const std::array<Scale, kScaleCount> scales = { {
    { "Chroma", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, 13 },
    { "Ionian", { 0, 2, 4, 5, 7, 9, 11, 12 }, 8 },
    { "Dorian", { 0, 2, 3, 5, 7, 9, 10, 12 }, 8 },
    { "Phrygi", { 0, 1, 3, 5, 7, 8, 10, 12 }, 8 },
    { "Lydian", { 0, 2, 4, 6, 7, 9, 11, 12 }, 8 },
    { "MixLyd", { 0, 2, 4, 5, 7, 9, 10, 12 }, 8 },
    { "Aeolia", { 0, 2, 3, 5, 7, 8, 10, 12 }, 8 },
    { "Locria", { 0, 1, 3, 5, 6, 8, 10, 12 }, 8 },
    { "MBlues", { 0, 3, 4, 7, 9, 10, 12 }, 7 },
    { "mBlues", { 0, 3, 5, 6, 7, 10, 12 }, 7 },
    { "Dim", { 0, 2, 3, 5, 6, 8, 9, 11, 12 }, 9 },
    { "ComDim", { 0, 1, 3, 4, 6, 7, 9, 10, 12 }, 9 },
    { "MPenta", { 0, 2, 4, 7, 9, 12 }, 6 },
    { "mPenta", { 0, 3, 5, 7, 10, 12 }, 6 },
    { "Raga1", { 0, 1, 4, 5, 7, 8, 11, 12 }, 8 },
    { "Raga2", { 0, 1, 4, 6, 7, 9, 11, 12 }, 8 },
    { "Raga3", { 0, 1, 3, 6, 7, 8, 11, 12 }, 8 },
    { "Spansh", { 0, 1, 3, 4, 5, 7, 8, 10, 12 }, 9 },
    { "Gypsy", { 0, 2, 3, 6, 7, 8, 11, 12 }, 8 },
    { "Arabia", { 0, 2, 4, 5, 6, 8, 10, 12 }, 8 },
    { "Egypt", { 0, 2, 5, 7, 10, 12 }, 6 },
    { "Hawaii", { 0, 2, 3, 7, 9, 12 }, 6 },
    { "Pelog", { 0, 1, 3, 7, 8, 12 }, 6 },
    { "Japan", { 0, 1, 5, 7, 8, 12 }, 6 },
    { "Ryukyu", { 0, 4, 5, 7, 11, 12 }, 6 },
    { "Whole", { 0, 2, 4, 6, 8, 10, 12 }, 7 },
    { "M3rd", { 0, 4, 8, 12 }, 4 },
    { "m3rd", { 0, 3, 6, 9, 12 }, 5 },
    { "4th", { 0, 5, 10, 12 }, 4 },
    { "5th", { 0, 7, 12 }, 3 },
    { "Octave", { 0, 12 }, 2 },
} };

const Scale& arpeggioScale(int i) { return scales[static_cast<std::size_t>(std::clamp(i, 0, kScaleCount - 1))]; }

int arpeggioScaleOffset(int scale, int degree)
{
    const Scale& s = arpeggioScale(scale);
    const int m = s.count - 1; // offsets per octave; the last one is the octave itself
    // Division truncates toward zero, so a negative remainder is moved into the octave below.
    // Ionian has m = 7: degree -1 gives q 0, r -1, corrected to q -1, r 6, so -12 + 11 = -1.
    // Degree 9 gives q 1, r 2, so 12 + 4 = 16.
    int q = degree / m;
    int r = degree % m;
    if (r < 0)
    {
        r += m;
        q -= 1;
    }
    // Wide arithmetic: an extreme degree must saturate, not overflow.
    const long long semitones = static_cast<long long>(q) * 12 + s.offsets[static_cast<std::size_t>(r)];
    return static_cast<int>(std::clamp<long long>(semitones, INT_MIN, INT_MAX));
}

} // namespace kiv::seq
