#pragma once

#include "core/Settings.h"

#include <array>

namespace kiv::core
{
// The parts as the panel labels them, in part order.
inline constexpr std::array<const char*, kParts> kPartNames { "1",  "2",  "3",  "4",  "5",  "6A", "6B",
                                                              "7A", "7B", "S1", "S2", "S3", "S4", "S5" };
} // namespace kiv::core
