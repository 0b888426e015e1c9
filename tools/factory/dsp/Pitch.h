#pragma once

#include <cmath>

namespace kiv::factory
{
// Equal-tempered frequency of a MIDI note (69 = A 440 Hz).
inline double noteHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }
} // namespace kiv::factory
