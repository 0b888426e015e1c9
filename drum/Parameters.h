#pragma once

#include <cstdint>

namespace kiv::drum
{
// One drum hit's settings, as the processor hands them to the engine. Ranges are the ones
// the engine uses; it clamps whatever it is given.
struct Parameters
{
    int sample = 1; // bank slot 1..207
    int pitch = 0; // -63..63, curve in PitchCurve.h
    int egTime = 127; // 0..127: 3 ms .. 8 s
    bool ampEg = true; // true: full level for the whole time; false: linear fall to 0
    int pan = 0; // -63 left, 0 centre, 63 right
    int level = 127; // 0..127
    bool accentEnabled = true; // the part reacts to accent
    bool roll = false; // the part rolls when triggered as a step
    std::uint8_t modType = 0; // 0 saw, 1 square, 2 triangle, 3 sample-and-hold, 4 envelope
    std::uint8_t modDest = 0; // 0 pitch, 1 level, 2 pan
    int modSpeed = 0; // 0..127
    int modDepth = 0; // -63..63
    bool modBpmSync = false; // rate follows the tempo
};
} // namespace kiv::drum
