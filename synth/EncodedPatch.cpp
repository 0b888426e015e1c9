#include "synth/EncodedPatch.h"

namespace kiv::synth
{
bool decode(const EncodedPatch& encoded, Patch& out)
{
    if (encoded.version != encodedPatchVersion)
        return false;

    // The mode goes first so that wave and edits are clamped against it.
    Patch patch;
    for (int index = 0; index < parameterCount; ++index)
        set(patch, static_cast<Parameter>(index), encoded.values[static_cast<std::size_t>(index)]);
    out = patch;
    return true;
}
} // namespace kiv::synth
