#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int hatCount();
// Hi-hats from a cluster of inharmonic square waves through band- and high-pass filters,
// noise hats, ring-modulated hats and shakers.
StereoSound renderHat(int index);
} // namespace kiv::factory
