#pragma once

#include "drum/Sample.h"

#include <array>
#include <filesystem>
#include <string>

namespace kiv::drum
{
// The 207 numbered drum sample slots. Built whole by a loader on a worker thread, then
// published as std::shared_ptr<const Bank> and only ever read: the audio thread sees a
// const Bank* for the length of a block.
struct Bank
{
    static constexpr int slotCount = 207;

    // Indexed by slot number minus one.
    std::array<Sample, slotCount> samples;
    // Empty when the slot loaded, else the reason it is empty.
    std::array<std::string, slotCount> messages;
    // The slots' names from the folder's names file (kit/SoundNames.h); empty
    // where the folder names none.
    std::array<std::string, slotCount> names;

    // Fills every slot from folder/"001.wav" (or "1.wav") onwards, and the names from
    // the folder's names file; a failed slot never stops the others. True only when all 207 slots are usable afterwards. Never throws.
    bool loadFolder(const std::filesystem::path& folder) noexcept;

    // Number of usable slots, 0..207.
    int loadedCount() const noexcept;

    // The usable sample of slot n (1..207), else nullptr.
    const Sample* usableSlot(int slot) const noexcept;
};
} // namespace kiv::drum
