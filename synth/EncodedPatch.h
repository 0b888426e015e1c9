#pragma once

#include "synth/Parameter.h"
#include "synth/Patch.h"

#include <array>

namespace kiv::synth
{
// A synth patch as a saved project stores it: a format version and the 21 values in
// Parameter order, unchecked.
struct EncodedPatch
{
    int version = -1;
    std::array<int, parameterCount> values {};
};

constexpr int encodedPatchVersion = 1;

// Decodes a stored patch: the version must be 1; the mode is clamped to 0..15 and every
// value goes through set(). On a wrong version returns false and leaves out unchanged.
bool decode(const EncodedPatch& encoded, Patch& out);
} // namespace kiv::synth
