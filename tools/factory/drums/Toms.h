#pragma once

#include "tools/factory/dsp/StereoSound.h"

namespace kiv::factory
{
int tomCount();
// Toms: electronic pitch-swept sines, acoustic membranes with inharmonic modes, and
// resonant synth toms.
StereoSound renderTom(int index);
} // namespace kiv::factory
