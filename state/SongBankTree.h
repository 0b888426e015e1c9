#pragma once

#include "song/Bank.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kiv::song
{
// The song bank as the "Songs" tree of the saved state: 64 songs and the edit
// song, each with its positions and recorded events.
juce::ValueTree toValueTree(const Bank& bank);

// Reads a "Songs" tree into a scratch bank and assigns it to `bank` only when
// every check passed; false, with `bank` untouched, otherwise.
bool fromValueTree(const juce::ValueTree& tree, Bank& bank);
} // namespace kiv::song
