#pragma once

#include "drum/Parameters.h"

namespace kiv::drum
{
// The hits of a roll still to come after the step's first hit.
struct PendingRoll
{
    bool active = false;
    int part = 0;
    int remaining = 0; // hits still to play
    int countdown = 0; // samples until the next hit
    int interval = 0; // samples between hits
    int accentAmount = 0;
    bool accent = false;
    Parameters parameters;
};
} // namespace kiv::drum
