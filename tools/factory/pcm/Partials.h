#pragma once

#include <vector>

namespace kiv::factory
{
// A decaying sine partial of a struck or plucked tone.
struct Partial
{
    double hz;
    double level;
    double decay; // seconds to -60 dB
};

// Sum of the partials over `seconds`, each with a 1 ms rise; partials at or above
// `topHz` are left out so the zone can be played higher without aliasing.
std::vector<double> renderPartials(const std::vector<Partial>& partials, double seconds, double topHz);
} // namespace kiv::factory
