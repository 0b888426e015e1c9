#pragma once

#include "seq/Store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv::seq
{

// The whole pattern store as one "KIVSEQ01" block: a header, the 256 stored
// patterns, the working copy of the selected pattern and a CRC-32.

// The current (version 3) block; empty when a pattern holds a value that a
// block cannot carry, so a bad store is never saved as a block that fails to load.
std::vector<std::uint8_t> encodePatternStore(const Store& store);

// Reads a version 1, 2 or 3 block. True when it was valid and `target` now
// holds its contents; false with `target` untouched otherwise.
bool decodePatternStore(const void* data, std::size_t size, Store& target);

} // namespace kiv::seq
