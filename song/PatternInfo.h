#pragma once

#include "seq/Store.h"

#include <array>
#include <cstdint>

namespace kiv::song
{
// What the song side needs to know about one pattern to lay out a timeline.
struct PatternInfo
{
    std::int32_t steps = 16; // timeline steps
    double tempo = 120.0;
    std::uint16_t mutes = 0; // part-mute mask, bit i = part i
    double quarters = 0.0; // pattern length in quarters

    bool operator==(const PatternInfo&) const = default;
};

// One entry per pattern.
using Catalogue = std::array<PatternInfo, seq::kPatterns>;

// The entry of a pattern number; a number outside 0..255 reads a default entry.
const PatternInfo& infoOf(const Catalogue& catalogue, int pattern);
} // namespace kiv::song
