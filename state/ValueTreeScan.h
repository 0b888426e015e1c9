#pragma once

#include <cstddef>

namespace kiv::state
{
// Walks bytes in JUCE's binary value-tree format without building anything,
// and accepts them only when every count and size fits in the bytes that are
// left and the nesting stays within `maxDepth`. JUCE's own reader trusts the
// counts (a few damaged bytes can ask it for gigabytes, or nest deep enough to
// overflow the stack), so saved state is scanned before it is parsed.
bool isWellFormedValueTree(const void* data, std::size_t size, int maxDepth);
} // namespace kiv::state
