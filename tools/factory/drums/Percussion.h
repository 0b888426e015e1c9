#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int percussionCount();
// Hand drums, bells, woods and shakers, each from a small physical sketch: membranes and
// bars as decaying modes, shakers as trains of noise grains.
StereoSound renderPercussion(int index);
} // namespace kiv::factory
