#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int tonalHitCount();
// Pitched one-shots: sub booms, bass and chord stabs, organ and brass hits, plucks, bells
// and a sung vowel, all rooted on C so they sit in key when played from the pads.
StereoSound renderTonalHit(int index);
} // namespace kiv::factory
