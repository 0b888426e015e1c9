#pragma once

#include "drum/Parameters.h"

namespace kiv::drum
{
// One hit inside a block handed to Engine::renderBlock.
struct TriggerEvent
{
    int offset = 0; // sample index within the block
    int part = 0; // 0..8
    Parameters parameters;
    bool step = false; // the hit may start a roll
    bool accent = false;
    int accentAmount = 0; // 0..127
    int rollCount = 1; // hits per step
    int stepSamples = 0; // length of the step in samples
};
} // namespace kiv::drum
