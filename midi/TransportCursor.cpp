/*
 * Keeps the external transport's position, run flag and tempo up to date and returns them after
 * every event, together with the action it caused.
 */
#include "midi/TransportCursor.h"

namespace kiv::midi
{
CursorResult TransportCursor::apply(const Event& event)
{
    CursorAction action = CursorAction::None;
    switch (event.type)
    {
        case EventType::Start:
            // Start goes back to the start position, while Continue keeps the current one.
            position = start;
            running = true;
            action = CursorAction::Start;
            break;
        case EventType::Continue:
            running = true;
            action = CursorAction::Continue;
            break;
        case EventType::Stop:
            running = false;
            action = CursorAction::Stop;
            break;
        case EventType::Clock:
            // A tempo of 0 or less keeps the last one; a stopped transport still takes new tempos.
            if (event.tempo > 0.0)
                tempo = event.tempo;
            if (running)
            {
                ++position;
                action = CursorAction::Clock;
            }
            break;
        case EventType::ClockLost: action = CursorAction::ClockLost; break;
        case EventType::SongPosition:
            // A song position counts sixteenth notes, six clocks each.
            if (! running && event.data2 >= 0 && event.data2 <= 16383)
            {
                // Position 16 becomes 96 clocks, which is four quarter notes.
                position = static_cast<std::int64_t>(event.data2) * 6;
                action = CursorAction::SongPosition;
            }
            break;
        default: break;
    }
    return { static_cast<int>(action), event.offset, position, running, tempo };
}
} // namespace kiv::midi
