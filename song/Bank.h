#pragma once

#include "song/Song.h"

#include <array>
#include <cstdint>

namespace kiv::song
{
constexpr int kSongs = 64;

// The 64 stored songs and the copy of the selected one being edited.
struct Bank
{
    std::array<Song, kSongs> songs {};
    Song edit {};
    std::uint8_t selected = 0;
    bool dirty = false; // the edit song differs from the stored one

    // slot 0..63: edit = copy of songs[slot], selected = slot, dirty cleared.
    bool select(int slot);
    // slot 0..63: songs[slot] = edit (its name fitted to 8 bytes), selected = slot,
    // dirty cleared.
    bool write(int slot);
};
} // namespace kiv::song
