#pragma once

#include <cstdint>

namespace kiv::synth
{
// 32-bit xorshift generator; next() gives a value in -1..1.
struct Random
{
    static constexpr std::uint32_t initialState = 0x9E3779B9u;

    std::uint32_t state = initialState;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) * (1.0 / 2147483648.0) - 1.0;
    }
};
} // namespace kiv::synth
