#pragma once

#include "seq/Store.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace kiv::integration
{

// Reads the older fixed-size store block ("14QS" magic, no checksum, no
// arpeggio settings, no ties); nothing writes it any more. Null unless the
// whole block is valid.
std::unique_ptr<kiv::seq::Store> readLegacyStore(const juce::MemoryBlock& block);

// Resets `pattern` to a new pattern and reads one legacy pattern record into
// it. False at the first field out of range or when the stream holds less than
// a whole record; the pattern is then partly filled and must be discarded.
bool readLegacyPattern(juce::MemoryInputStream& in, kiv::seq::Pattern& pattern);

} // namespace kiv::integration
