#pragma once

#include "drum/ByteSource.h"
#include "drum/Sample.h"

#include <cstdint>
#include <span>

namespace kiv::drum
{
// Chunks claiming more than this are refused outright.
inline constexpr std::uint32_t maxChunkBytes = 1000000000;

// Reads one stereo 16-bit PCM RIFF/WAVE file into out. Returns the slot's status: an
// empty string when the sample loaded, else one of the fixed messages of SlotMessages.h.
// out is cleared first and stays empty on any failure. Never throws, and never allocates
// more than the bytes the source really holds.
const char* readWavSlot(ByteSource& source, Sample& out) noexcept;
const char* readWavSlot(std::span<const std::uint8_t> bytes, Sample& out) noexcept;
} // namespace kiv::drum
