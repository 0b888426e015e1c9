#pragma once

#include <numbers>

namespace kiv::factory
{
// Every factory file is rendered at this rate.
constexpr double sampleRate = 44100.0;
constexpr double twoPi = 2.0 * std::numbers::pi;
} // namespace kiv::factory
