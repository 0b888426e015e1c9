#pragma once

#include "midi/Event.h"

#include <cstdint>

namespace kiv::midi
{
// What an incoming transport event means for the processor.
enum class CursorAction : int
{
    None = 0,
    Start = 1,
    Continue = 2,
    Stop = 3,
    Clock = 4,
    SongPosition = 5,
    ClockLost = 6,
};

struct CursorResult
{
    int action = 0; // a CursorAction value
    int offset = 0;
    std::int64_t position = 0;
    bool running = false;
    double tempo = 0.0;
};

// The MIDI transport as external Start, Continue, Stop, clock and Song Position leave it;
// position counts MIDI clocks (24 per quarter).
struct TransportCursor
{
    std::int64_t position = 0;
    std::int64_t start = 0;
    bool running = false;
    double tempo = 0.0;

    CursorResult apply(const Event& event);
};
} // namespace kiv::midi
