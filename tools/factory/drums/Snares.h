#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int snareCount();
// A snare: a tuned two-mode body under band-limited noise for the wires, with a stick snap.
StereoSound renderSnare(int index);
} // namespace kiv::factory
