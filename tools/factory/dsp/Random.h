#pragma once

#include <cstdint>

namespace kiv::factory
{
// splitmix64 with a caller-chosen seed: every run of the generator draws the same numbers,
// so the rendered files are byte-identical from one build to the next.
class Random
{
public:
    explicit Random(std::uint64_t seed) : state(seed) { }

    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }

    // Uniform in [low, high).
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    std::uint64_t state;
};
} // namespace kiv::factory
