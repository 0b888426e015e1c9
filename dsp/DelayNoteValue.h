#pragma once

#include <algorithm>

namespace kiv::dsp
{

// Note values of the tempo-synced delays, in beats, chosen by edit 1 (0..1).
inline double delayNoteBeats(float e1)
{
    static constexpr double kBeats[9] = { 1.0 / 16.0, 1.0 / 8.0, 3.0 / 16.0, 1.0 / 4.0, 3.0 / 8.0,
                                          1.0 / 2.0,  3.0 / 4.0, 1.0,        4.0 };
    const int index = std::clamp(static_cast<int>(9.0f * e1), 0, 8);
    return kBeats[index];
}

} // namespace kiv::dsp
