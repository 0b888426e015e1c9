#pragma once

#include <algorithm>
#include <cstdint>

namespace kiv::dsp
{

// One effect slot as the panel sets it: types 0..15 select an effect, 16 and above
// pass the signal through; both edits run 0..127.
struct EffectSettings
{
    std::uint8_t type = 0;
    std::uint8_t edit1 = 0;
    std::uint8_t edit2 = 0;
};

inline constexpr int kEffectTypeCount = 16;
inline constexpr std::uint8_t kEditMax = 127;

// An edit byte as 0..1; bytes above 127 count as 127 so no formula leaves its range.
inline float editFraction(std::uint8_t edit) { return static_cast<float>(std::min(edit, kEditMax)) / 127.0f; }

} // namespace kiv::dsp
