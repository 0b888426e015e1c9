#pragma once

#include <string_view>

namespace kiv::state
{
// True when `text` is well-formed UTF-8: every sequence complete, no stray
// continuation bytes, no overlong forms, surrogates or code points past
// U+10FFFF. JUCE keeps a string's bytes as they were read but walks and
// copies them as UTF-8 (trimming, taking a file name, converting to a flag),
// reading or writing past the buffer when they are not; text from a saved
// document is checked with this before it is kept.
bool isWellFormedUtf8(std::string_view text);
} // namespace kiv::state
