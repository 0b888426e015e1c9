#pragma once

#include "song/Song.h"
#include "song/Timeline.h"

#include <vector>

namespace kiv::song
{
// How a recorded "Knob" event glides to the next one of the same part and parameter.
struct AutomationLink
{
    bool linked = false;
    float targetValue = 0.0f;
    double quarters = 0.0; // song time to the next event, never negative
    double seconds = 0.0; // real time to it under the song's tempo rules and "Tempo" events

    bool operator==(const AutomationLink&) const = default;
};

// One link per song event, in the song's event order.
using AutomationPlan = std::vector<AutomationLink>;

// All links are zero when the timeline was not built for this song.
AutomationPlan buildAutomationPlan(const Song& song, const Timeline& timeline);
} // namespace kiv::song
