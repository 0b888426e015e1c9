#pragma once

#include "seq/Event.h"

#include <vector>

namespace kiv::seq::test
{

// Collects events in order; `base` is added to each offset so that a run of
// one-sample renders yields offsets along the whole run.
struct EventLog
{
    std::vector<Event> events;
    int base = 0;

    static void record(void* context, const Event& e)
    {
        auto& log = *static_cast<EventLog*>(context);
        Event copy = e;
        copy.offset += log.base;
        log.events.push_back(copy);
    }

    std::vector<Event> ofType(EventType type, int part = -1) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.type == type && (part < 0 || e.part == part))
                out.push_back(e);
        return out;
    }

    std::vector<int> offsets(EventType type, int part = -1) const
    {
        std::vector<int> out;
        for (const Event& e : ofType(type, part))
            out.push_back(e.offset);
        return out;
    }
};

} // namespace kiv::seq::test
