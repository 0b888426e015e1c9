#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Audio-input signals that a host may legally hand over: ordinary ones, far
// too loud ones up to the largest float, and NaN, infinities and denormals.
namespace kiv::test
{
struct HostileInput
{
    const char* name;
    float (*sample)(std::uint32_t index);
};

namespace hostile
{
constexpr float kLargest = std::numeric_limits<float>::max();

// A fixed pseudo-random value in -1..1 for each index.
inline float noiseAt(std::uint32_t index)
{
    std::uint32_t s = index * 2654435761u + 0x9E3779B9u;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) * (2.0f / 4294967296.0f) - 1.0f;
}

inline float mixOfSpecials(std::uint32_t index)
{
    switch (index % 8)
    {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        case 3: return std::numeric_limits<float>::denorm_min() * 3.0f;
        case 4: return -1.0e-40f;
        case 5: return kLargest;
        case 6: return -kLargest;
        default: return 1.0e30f * noiseAt(index);
    }
}
} // namespace hostile

// The ordinary signals come first; kFirstHostileInput starts the ones no real
// signal reaches.
inline constexpr HostileInput kHostileInputs[] = {
    { "silence", [](std::uint32_t) { return 0.0f; } },
    { "full-scale noise", [](std::uint32_t i) { return hostile::noiseAt(i); } },
    { "DC at +30 dBFS", [](std::uint32_t) { return 31.6f; } },
    { "noise at 1e6", [](std::uint32_t i) { return 1.0e6f * hostile::noiseAt(i); } },
    { "noise at 1e30", [](std::uint32_t i) { return 1.0e30f * hostile::noiseAt(i); } },
    { "largest float", [](std::uint32_t) { return hostile::kLargest; } },
    { "alternating largest float",
      [](std::uint32_t i) { return i % 2 == 0 ? hostile::kLargest : -hostile::kLargest; } },
    { "NaN, Inf and denormals", [](std::uint32_t i) { return hostile::mixOfSpecials(i); } },
    { "huge with NaN bursts",
      [](std::uint32_t i) { return (i / 64) % 2 == 0 ? -hostile::kLargest * hostile::noiseAt(i) : std::nanf(""); } },
};

inline constexpr int kFirstHostileInput = 3;
} // namespace kiv::test
