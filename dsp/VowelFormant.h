#pragma once

#include <cstdint>

namespace kiv::dsp
{

// Centre frequency in Hz of formant 0 or 1 of the vowel filter at vowel position
// e1 (0..1, gliding a-e-i-o-u) with the formant shift byte b2 (63 is no shift).
float vowelFormantHz(float e1, std::uint8_t b2, int formant);

} // namespace kiv::dsp
