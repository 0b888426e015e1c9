/*
 * Sorts the stereo signal of each part onto the dry, individual and three effect buses, then
 * leaves the effects and the output stage to EffectsOutput. Frame by frame, beginFrame seeds the
 * buses and addPart adds to them; renderSpan does the same for whole arrays, chunk by chunk, and
 * also runs the output. Both skip the parts in ownParts, a mask derived from the routes and the
 * open own buses that must be refreshed whenever either changes.
 */
#include "dsp/PartOutputAdapter.h"

#include <algorithm>
#include <bit>

namespace kiv::dsp
{

namespace
{

void add(Stereo& bus, Stereo frame)
{
    bus.left += frame.left;
    bus.right += frame.right;
}

// Adds count part arrays onto bus over n frames, in the order given.
void addParts(Stereo* bus, const Stereo* const* parts, int count, int n)
{
    // Float sums depend on their order, so the brackets add strictly from left to right, as one
    // part at a time would. Seven parts take a pass of four, one of two and one of one.
    for (; count >= 4; count -= 4, parts += 4)
    {
        const Stereo* a = parts[0];
        const Stereo* b = parts[1];
        const Stereo* c = parts[2];
        const Stereo* d = parts[3];
        for (int i = 0; i < n; ++i)
            bus[i] = { (((bus[i].left + a[i].left) + b[i].left) + c[i].left) + d[i].left,
                       (((bus[i].right + a[i].right) + b[i].right) + c[i].right) + d[i].right };
    }
    if (count >= 2)
    {
        const Stereo* a = parts[0];
        const Stereo* b = parts[1];
        for (int i = 0; i < n; ++i)
            bus[i] = { (bus[i].left + a[i].left) + b[i].left, (bus[i].right + a[i].right) + b[i].right };
        count -= 2;
        parts += 2;
    }
    if (count == 1)
    {
        const Stereo* a = parts[0];
        for (int i = 0; i < n; ++i)
            add(bus[i], a[i]);
    }
}

} // namespace

// The first match wins: individual, effect send, own bus, main. A part that asks for an own bus
// that is not open therefore falls back to main, and one with a send ignores its own bus.
PartDestination destinationOf(const PartRoute& route, bool ownBusOpen)
{
    if (route.individual)
        return PartDestination::Individual;
    // Relies on the three effect destinations having consecutive values; a select of 5 is held at
    // 2, the third effect.
    if (route.send)
        return static_cast<PartDestination>(static_cast<int>(PartDestination::Effect1)
                                            + std::min<int>(route.select, 2));
    if (route.ownBus && ownBusOpen)
        return PartDestination::OwnBus;
    return PartDestination::Main;
}

void PartOutputAdapter::setRoute(int part, bool individual, bool send, int select, bool ownBus)
{
    if (part < 0 || part >= kParts)
        return;
    routes[static_cast<std::size_t>(part)] = { individual, send, static_cast<std::uint8_t>(std::clamp(select, 0, 2)),
                                               ownBus };
    // The route must be stored first, since destination reads it back. Only this part's bit can
    // change here.
    const std::uint32_t bit = 1u << part;
    ownParts = destination(part) == PartDestination::OwnBus ? ownParts | bit : ownParts & ~bit;
}

void PartOutputAdapter::setOwnBusesOpen(std::uint32_t parts)
{
    // Drops bits that belong to no part. Opening or closing a bus can redirect several parts at
    // once, so the whole mask is rebuilt.
    ownOpen = parts & ((1u << kParts) - 1u);
    updateOwnParts();
}

PartDestination PartOutputAdapter::destination(int part) const
{
    if (part < 0 || part >= kParts)
        return PartDestination::Main;
    return destinationOf(routes[static_cast<std::size_t>(part)], (ownOpen & (1u << part)) != 0);
}

void PartOutputAdapter::updateOwnParts()
{
    ownParts = 0;
    for (int p = 0; p < kParts; ++p)
        if (destination(p) == PartDestination::OwnBus)
            ownParts |= 1u << p;
}

void PartOutputAdapter::beginFrame(Stereo dry, Stereo individual)
{
    // Assigned, not added: this discards the previous frame's sums, so it has to come before the
    // frame's first addPart.
    output.fxBus = {};
    output.dryBus = dry;
    output.individualBus = individual;
}

void PartOutputAdapter::addPart(int part, Stereo frame)
{
    if (part < 0 || part >= kParts || (ownParts & (1u << part)) != 0)
        return;
    const PartRoute& route = routes[static_cast<std::size_t>(part)];
    if (route.individual)
        add(output.individualBus, frame);
    else if (route.send)
        add(output.fxBus[std::min<std::size_t>(route.select, 2)], frame);
    else
        add(output.dryBus, frame);
}

// Does no range check and knows no own bus: renderSpan passes only valid parts that are not in
// ownParts. The order of the tests must match addPart, or the two paths would mix differently.
std::size_t PartOutputAdapter::busOf(int part) const
{
    const PartRoute& route = routes[static_cast<std::size_t>(part)];
    if (route.individual)
        return kIndividual;
    if (route.send)
        return kFx1 + std::min<std::size_t>(route.select, 2);
    return kDry;
}

void PartOutputAdapter::renderSpan(int count, const Stereo* metronomeMain, const Stereo* metronomeIndividual,
                                   std::uint32_t partMask, const Stereo* const* partFrames, const float* audioInput,
                                   double tempo, OutputFrame* out)
{
    // partFrames is read only for the bits left here, so entries of other parts are not touched.
    const std::uint32_t parts = partMask & ((1u << kParts) - 1u) & ~ownParts;
    for (int from = 0; from < count; from += kSpanChunk)
    {
        const int n = std::min(kSpanChunk, count - from);
        const auto frames = static_cast<std::size_t>(n);
        // Cleared for every chunk, because the effect units work in place and leave their output
        // in these arrays.
        for (std::size_t b = kFx1; b <= kFx3; ++b)
            std::fill_n(spanBuses[b].begin(), frames, Stereo {});
        const auto start = [&](Bus bus, const Stereo* source)
        {
            if (source != nullptr)
                std::copy_n(source + from, frames, spanBuses[bus].begin());
            else
                std::fill_n(spanBuses[bus].begin(), frames, Stereo {});
        };
        start(kDry, metronomeMain);
        start(kIndividual, metronomeIndividual);

        // Each bus sums its parts in rising order as addPart does, but up to
        // four parts in one pass: the same additions in the same order, with
        // the bus read and written once per pass rather than once per part.
        std::array<std::array<const Stereo*, kParts>, kBuses> sources {};
        std::array<int, kBuses> counts {};
        // Takes the lowest set bit, then clears it: a mask of binary 1010 yields part 1, then part
        // 3.
        for (std::uint32_t live = parts; live != 0; live &= live - 1)
        {
            const int p = std::countr_zero(live);
            const std::size_t bus = busOf(p);
            sources[bus][static_cast<std::size_t>(counts[bus]++)] = partFrames[p] + from;
        }
        for (std::size_t b = 0; b < kBuses; ++b)
            addParts(spanBuses[b].data(), sources[b].data(), counts[b], n);

        // Effect state carries over from chunk to chunk, so chunks must run in time order. A null
        // audio input stays null instead of being offset, which the output stage takes as silence.
        output.renderSpan(n, { spanBuses[kFx1].data(), spanBuses[kFx2].data(), spanBuses[kFx3].data() },
                          spanBuses[kDry].data(), spanBuses[kIndividual].data(),
                          audioInput != nullptr ? audioInput + from : nullptr, tempo, out + from);
    }
}

} // namespace kiv::dsp
