#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int cymbalCount();
// Crashes, rides, bells, chinas and splashes from ring-modulated square clusters and
// noise, with the brightest band dying first as on a real plate.
StereoSound renderCymbal(int index);
} // namespace kiv::factory
