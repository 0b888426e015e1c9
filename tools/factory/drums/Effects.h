#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int effectCount();
// Zaps, risers, sweeps, impacts, blips and noises for transitions and fills.
StereoSound renderEffect(int index);
} // namespace kiv::factory
