#pragma once

#include "seq/Pattern.h"

#include <cstddef>

namespace kiv::seq::bench
{

// Every track plays every step of eight pages, some rolled and swung, with
// all 24 motion slots in use.
inline void fillBusyPattern(Pattern& p)
{
    p.setLength(8);
    p.setSwing(62);
    p.setRollType(4);
    for (int part = 0; part < kTracks; ++part)
    {
        p.rollParts[static_cast<std::size_t>(part)] = part % 3 == 0;
        for (int s = 0; s < kMaxSteps; ++s)
            p.setStep(part, s, true, 36 + (s + part) % 48, 50 + (s * 37) % 300);
    }
    for (int slot = 0; slot < kMotionSlots; ++slot)
    {
        const int target = slot < 21 ? slot % 16 : 16 + slot % 3;
        const MotionMode mode = slot % 2 == 0 ? MotionMode::Smooth : MotionMode::OnTrigger;
        for (int s = 0; s < kMaxSteps; ++s)
            p.setMotion(target, slot, mode, s, (s * 5 + slot) % 128);
    }
}

} // namespace kiv::seq::bench
