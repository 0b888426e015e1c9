#pragma once

#include <array>

namespace kiv::core
{
// Simple sine tones that stand in for a drum hit whose sample slot is empty.
struct FallbackTone
{
    bool active = false;
    int part = 0;
    double elapsed = 0.0; // samples since the hit
    double phase = 0.0; // radians
    double frequency = 0.0;
    float gain = 0.0f;
};

struct FallbackTones
{
    static constexpr int kSlots = 48;

    std::array<FallbackTone, kSlots> voices {};
    int next = 0;
    // Set when a slot may be active, so no slot is visited while none sounds.
    bool sounding = false;

    void silence()
    {
        for (auto& v : voices)
            v.active = false;
        next = 0;
        sounding = false;
    }
};
} // namespace kiv::core
