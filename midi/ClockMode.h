#pragma once

#include <array>
#include <cstdint>

namespace kiv::midi
{
// Where the sequencer takes its time from when the host transport does not drive it.
// Values above Auto behave as Auto, as the settings are clamped to 0..2.
enum class ClockMode : std::uint8_t
{
    Internal = 0,
    External = 1,
    Auto = 2,
};

inline constexpr std::array<const char*, 3> clockModeNames = { "INTERNAL", "EXTERNAL", "AUTO" };
} // namespace kiv::midi
