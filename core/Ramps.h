#pragma once

#include <array>

namespace kiv::core
{
// A value gliding toward a target, one step per sample.
struct Ramp
{
    bool active = false;
    int part = 0;
    int param = 0;
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;

    // One sample: the value before this sample's step is applied; on the last
    // step the target is applied as well and the ramp ends.
    template <typename Apply>
    void advance(Apply&& apply)
    {
        const float v = current;
        if (remaining > 0)
        {
            --remaining;
            current = remaining == 0 ? target : current + step;
        }
        apply(v);
        if (remaining <= 0)
        {
            apply(current);
            active = false;
        }
    }
};

struct Ramps
{
    std::array<Ramp, 24> motion {}; // pattern motion values gliding to the next step's value
    std::array<Ramp, 32> recordedKnob {}; // song knob moves being replayed
    // Set when a ramp of the list may be active, so idle lists are not walked
    // on every sample.
    bool motionLive = false;
    bool recordedKnobLive = false;

    void stopMotion()
    {
        for (auto& r : motion)
            r.active = false;
        motionLive = false;
    }
    void stopRecordedKnobs()
    {
        for (auto& r : recordedKnob)
            r.active = false;
        recordedKnobLive = false;
    }
};
} // namespace kiv::core
