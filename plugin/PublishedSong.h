#pragma once

#include <cstdint>

namespace kiv::plugin
{
// The song snapshot the audio thread plays: the songs with their timelines
// and automation plans, and the pattern catalogue. Song mode fills it in; until
// then the snapshot carries only the selected song.
struct PublishedSong
{
    std::uint8_t selectedSong = 0;
};
} // namespace kiv::plugin
