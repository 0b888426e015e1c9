#pragma once

#include <vector>

namespace kiv::factory
{
// One cycle of a band-limited wave built from harmonic amplitudes (index 0 is the
// fundamental), read with cubic interpolation. Phases default to sine phase.
class HarmonicTable
{
public:
    static constexpr int size = 4096;

    HarmonicTable(const std::vector<double>& amplitudes, const std::vector<double>& phases = {});

    // phase in cycles, any value.
    double at(double phase) const;

private:
    std::vector<double> table;
};

// Harmonic amplitude recipes, with `count` harmonics.
std::vector<double> sawHarmonics(int count);
std::vector<double> squareHarmonics(int count);
std::vector<double> pulseHarmonics(int count, double width);
std::vector<double> triangleHarmonics(int count);

// How many harmonics of `fundamentalHz` fit under `topHz` (at least one).
int harmonicsBelow(double fundamentalHz, double topHz);

// Fades the top fifth of the harmonics out smoothly, avoiding a hard spectral edge.
void taperTop(std::vector<double>& amplitudes);
} // namespace kiv::factory
