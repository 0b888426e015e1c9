/*
 * Looks up a mode's panel text in a table indexed by the clamped mode.
 */
#include "dsp/MetronomeMode.h"

namespace kiv::dsp
{

const char* metronomeModeName(int mode)
{
    static constexpr const char* kNames[kMetronomeModes] = { "Off", "Rec0", "Rec1", "Rec2", "On", "On->3/4" };
    return kNames[clampMetronomeMode(mode)];
}

} // namespace kiv::dsp
