#pragma once

#include <cstdint>
#include <vector>

namespace kiv::factory
{
// Two-operator FM tone: a sine carrier whose phase is modulated by a sine at `ratio`
// times its frequency, the index falling from `index` with time constant `indexDecay`;
// the index is reduced where sidebands would pass `topHz`.
std::vector<double> fmTone(double hz, double ratio, double index, double indexDecay, double decay, double seconds,
                           double topHz);

// Plucked string (Karplus-Strong) with its output band-limited to `topHz`.
std::vector<double> pluckedString(double hz, double brightness, double damping, double decay, double seconds,
                                  double topHz, std::uint64_t seed);

// Lower notes ring longer: a decay time scaled from its value at middle C.
double decayAt(double hz, double decayAtMiddleC);
} // namespace kiv::factory
