#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int kickCount();
// A bass drum: a sine swept down by a pitch envelope, with beater click and drive.
StereoSound renderKick(int index);
} // namespace kiv::factory
