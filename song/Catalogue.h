#pragma once

#include "song/PatternInfo.h"

namespace kiv::song
{
// Steps, length and tempo of every pattern as the store plays it; the mutes
// stay 0 for the owner to fill from its per-pattern mute masks.
Catalogue catalogFromStore(const seq::Store& store);
} // namespace kiv::song
