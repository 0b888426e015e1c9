#pragma once

#include "song/Event.h"

#include <cstdint>

namespace kiv::test
{
// A recorded song event at a beat of a position.
inline song::Event songEventAt(int position, double beat, song::EventType type, int part, int parameter, float value)
{
    song::Event e;
    e.position = static_cast<std::uint16_t>(position);
    e.beat = beat;
    e.type = type;
    e.part = static_cast<std::int16_t>(part);
    e.parameter = static_cast<std::int16_t>(parameter);
    e.value = value;
    return e;
}
} // namespace kiv::test
