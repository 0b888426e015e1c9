#pragma once

#include "midi/Event.h"
#include "midi/Router.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kiv::midi::test
{
// Collects the router's events so a test can look at them.
struct EventLog
{
    std::vector<Event> events;

    static void record(void* context, const Event& event) { static_cast<EventLog*>(context)->events.push_back(event); }

    void clear() { events.clear(); }
};

// Feeds one message to the router at an offset and returns what it produced.
inline std::vector<Event> send(Router& router, std::initializer_list<std::uint8_t> bytes, int offset = 0)
{
    EventLog log;
    const std::vector<std::uint8_t> message(bytes);
    router.process(message.data(), static_cast<int>(message.size()), offset, &EventLog::record, &log);
    return log.events;
}

// Selects an NRPN on a channel (1..16) and sends its data entry MSB and, when lsb >= 0, LSB.
inline std::vector<Event> sendNrpn(Router& router, int channel, int nrpn, int msb, int lsb = -1)
{
    const auto cc = static_cast<std::uint8_t>(0xB0 | (channel - 1));
    send(router, { cc, 99, static_cast<std::uint8_t>(nrpn >> 7) });
    send(router, { cc, 98, static_cast<std::uint8_t>(nrpn & 0x7F) });
    std::vector<Event> events = send(router, { cc, 6, static_cast<std::uint8_t>(msb) });
    if (lsb >= 0)
        for (const Event& event : send(router, { cc, 38, static_cast<std::uint8_t>(lsb) }))
            events.push_back(event);
    return events;
}
} // namespace kiv::midi::test
