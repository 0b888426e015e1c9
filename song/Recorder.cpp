#include "song/Recorder.h"

#include "song/Song.h"
#include "song/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kiv::song
{

void Recorder::begin(const std::vector<double>& timelineStarts, double time)
{
    starts = timelineStarts;
    events.clear();
    types.clear();
    passStart = time;
    lastTime = time;
    valid = true;
}

bool Recorder::capture(double time, EventType type, int part, int parameter, float value)
{
    // Past the song's end there is no position to record into: such an event
    // is left out, and the pass before it is kept.
    if (valid && ! starts.empty() && std::isfinite(time) && time >= starts.back() && time >= passStart)
        return true;
    if (! valid || ! std::isfinite(time) || time < passStart || starts.empty() || ! (time < starts.back())
        || ! std::isfinite(value) || ! isEventPart(part) || events.size() >= kMaxEvents
        || parameter < std::numeric_limits<std::int16_t>::min() || parameter > std::numeric_limits<std::int16_t>::max())
        return false;
    const int index = positionAt(starts, time);
    if (index < 0 || index > std::numeric_limits<std::uint16_t>::max())
        return false;

    const auto p = std::size_t(index);
    const double length = starts[p + 1] - starts[p];
    double beat = time - starts[p];
    // Just before the next start the subtraction can round up to the full
    // length; the event stays inside its position.
    if (beat >= length)
        beat = std::nextafter(length, 0.0);

    Event e;
    e.beat = beat;
    e.position = std::uint16_t(index);
    e.type = type;
    e.part = std::int16_t(part);
    e.parameter = std::int16_t(parameter);
    e.value = value;
    events.push_back(e);
    if (std::find(types.begin(), types.end(), type) == types.end())
        types.push_back(type);
    lastTime = std::max(lastTime, time);
    return true;
}

void Recorder::drop()
{
    valid = false;
    events.clear();
    types.clear();
}

} // namespace kiv::song
