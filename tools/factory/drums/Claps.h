#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int clapCount();
// Hand claps from several quick band-passed noise bursts and a diffuse tail; finger snaps.
StereoSound renderClap(int index);
} // namespace kiv::factory
