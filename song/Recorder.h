#pragma once

#include "song/Event.h"

#include <vector>

namespace kiv::song
{
// Collects one recorded pass on the message thread: absolute song times become
// (position, beat) events against the timeline the pass was armed with.
struct Recorder
{
    std::vector<double> starts; // the timeline's position starts
    std::vector<Event> events; // the pass
    std::vector<EventType> types; // each type recorded in the pass, in order of first use
    double passStart = 0.0; // quarters
    double lastTime = 0.0; // latest captured time
    bool valid = false; // the pass may still be merged

    // A new pass from `time` over a timeline with these starts.
    void begin(const std::vector<double>& timelineStarts, double time);

    // Adds one capture. Refused when the pass is not valid, the time is not
    // finite, before the pass or at or past the song end, the value is not
    // finite, the part is outside -1..15, the parameter does not fit an event,
    // or the pass already holds 20000 events.
    bool capture(double time, EventType type, int part, int parameter, float value);

    // Forgets the pass; nothing of it can be merged any more.
    void drop();
};
} // namespace kiv::song
