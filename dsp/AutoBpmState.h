#pragma once

#include <cstdint>

namespace kiv::dsp
{

// Progress of a tempo scan, as the panel shows it.
enum class AutoBpmState : std::uint8_t
{
    Idle = 0,
    Scanning = 1,
    Found = 2,
    Failed = 3,
};

} // namespace kiv::dsp
