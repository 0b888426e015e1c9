/*
 * Copies whole songs between the slots and the edit copy; a slot out of range changes nothing.
 */
#include "song/Bank.h"

#include "song/SongName.h"

namespace kiv::song
{

bool Bank::select(int slot)
{
    if (slot < 0 || slot >= kSongs)
        return false;
    edit = songs[std::size_t(slot)];
    selected = std::uint8_t(slot);
    dirty = false;
    return true;
}

bool Bank::write(int slot)
{
    if (slot < 0 || slot >= kSongs)
        return false;
    // Fitted before the copy, so both end up with the same name.
    edit.name = fitSongName(edit.name);
    songs[std::size_t(slot)] = edit;
    selected = std::uint8_t(slot);
    dirty = false;
    return true;
}

} // namespace kiv::song
