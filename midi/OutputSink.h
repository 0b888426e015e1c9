#pragma once

#include <cstdint>

namespace kiv::midi
{
// Where generated MIDI goes: a plain function and its context. It returns false when it
// refuses the message (for example because the block's byte budget is spent), so that the
// sender can count the loss.
using OutputWrite = bool (*)(void* context, const std::uint8_t* bytes, int length, int offset);
} // namespace kiv::midi
