/*
 * Sums part frames into the buses held by output; routes persist from frame to frame, but
 * beginFrame overwrites the buses, so it must run before a frame's first addPart.
 */
#include "dsp/PartOutputAdapter.h"

#include <algorithm>

namespace kiv::dsp
{

namespace
{

void add(Stereo& bus, Stereo frame)
{
    bus.left += frame.left;
    bus.right += frame.right;
}

} // namespace

void PartOutputAdapter::setRoute(int part, bool individual, bool send, int select)
{
    if (part < 0 || part >= kParts)
        return;
    // Clamping comes before the narrowing cast: select 256 becomes 2, where a bare cast would give
    // 0.
    routes[static_cast<std::size_t>(part)] = { individual, send, static_cast<std::uint8_t>(std::clamp(select, 0, 2)) };
}

void PartOutputAdapter::beginFrame(Stereo dry, Stereo individual)
{
    output.fxBus = {};
    output.dryBus = dry;
    output.individualBus = individual;
}

void PartOutputAdapter::addPart(int part, Stereo frame)
{
    if (part < 0 || part >= kParts)
        return;
    const PartRoute& route = routes[static_cast<std::size_t>(part)];
    if (route.individual)
        add(output.individualBus, frame);
    else if (route.send)
        add(output.fxBus[std::min<std::size_t>(route.select, 2)], frame);
    else
        add(output.dryBus, frame);
}

} // namespace kiv::dsp
