#pragma once

#include "dsp/SpscRing.h"

#include <cstdint>

namespace kiv::dsp
{

// Panel requests to the tempo scanner, carried from the message thread to the
// audio thread. Any value from Reset up resets the scanner.
enum class TempoScanCommand : std::uint8_t
{
    AutoBpmScan = 0,
    TempoLock = 1,
    Reset = 2,
};

constexpr std::size_t kTempoScanCommandSlots = 64;

using TempoScanCommandRing = SpscRing<std::uint8_t, kTempoScanCommandSlots>;

} // namespace kiv::dsp
