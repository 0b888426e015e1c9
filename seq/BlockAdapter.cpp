#include "seq/BlockAdapter.h"

#include "seq/Arpeggiator.h"
#include "seq/Pattern.h"
#include "seq/Playback.h"
#include "seq/Store.h"

#include <algorithm>
#include <cmath>

namespace kiv::seq
{
namespace
{

constexpr double kLoopTolerance = 1e-9;

// Among events of one offset: Restart, then Motion, Release, Trigger.
int orderRank(EventType type)
{
    switch (type)
    {
    case EventType::Restart: return 0;
    case EventType::Motion: return 1;
    case EventType::Release: return 2;
    case EventType::Trigger: return 3;
    }
    return 3;
}

double wrapIntoLoop(double pos, double start, double end)
{
    const double length = end - start;
    double r = std::fmod(pos - start, length);
    if (r < 0.0)
        r += length;
    return start + r;
}

bool usableTempo(double tempo)
{
    return std::isfinite(tempo) && tempo > 0.0;
}

} // namespace

void BlockAdapter::append(void* adapter, const Event& event)
{
    auto& self = *static_cast<BlockAdapter*>(adapter);
    if (self.count >= kBlockEvents)
    {
        self.overflow = true;
        return;
    }
    Event e = event;
    e.offset += self.baseOffset;
    self.events[self.count++] = e;
}

void BlockAdapter::appendArp(void* adapter, const Event& event)
{
    auto& self = *static_cast<BlockAdapter*>(adapter);
    if (self.count >= kBlockEvents)
    {
        self.overflow = true;
        return;
    }
    Event e = event;
    e.offset += self.baseOffset;
    const int rank = orderRank(e.type);
    std::uint64_t at = self.count;
    while (at > 0)
    {
        const Event& before = self.events[at - 1];
        if (before.offset < e.offset || (before.offset == e.offset && orderRank(before.type) <= rank))
            break;
        --at;
    }
    std::copy_backward(self.events.begin() + static_cast<std::ptrdiff_t>(at),
                       self.events.begin() + static_cast<std::ptrdiff_t>(self.count),
                       self.events.begin() + static_cast<std::ptrdiff_t>(self.count + 1));
    self.events[at] = e;
    ++self.count;
}

void BlockAdapter::appendRestart(int offset)
{
    Event e;
    e.type = EventType::Restart;
    e.offset = offset;
    const std::int32_t base = baseOffset;
    baseOffset = 0;
    append(this, e);
    baseOffset = base;
    loopWrapped = true;
}

bool BlockAdapter::takeDue(int offset, Event& out)
{
    if (readIndex >= count || events[readIndex].offset > offset)
        return false;
    out = events[readIndex++];
    return true;
}

void BlockAdapter::reset()
{
    count = 0;
    readIndex = 0;
    expectedQuarters = 0.0;
    baseOffset = 0;
    hostRunning = false;
    overflow = false;
    restarted = false;
    stopped = false;
    restartPending = false;
    loopWrapped = false;
}

void BlockAdapter::renderPiece(const Store& store, Playback& playback, int samples, double sampleRate,
                               double tempo, Arpeggiator* arp)
{
    playback.render(store, samples, sampleRate, tempo, &BlockAdapter::append, this);
    if (arp != nullptr)
        arp->render(store.patternForPlay(playback.pattern), samples, sampleRate, tempo,
                    &BlockAdapter::appendArp, this);
}

void BlockAdapter::prepareBlock(const Store& store, Playback& playback, int samples, double sampleRate,
                                const Transport& transport, Arpeggiator* arp)
{
    overflow = false;
    count = 0;
    readIndex = 0;
    loopWrapped = false;
    stopped = false;
    restarted = restartPending;
    restartPending = false;
    if (samples < 1 || !(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return;

    // A pattern tempo that cannot be used (a damaged store) falls back to 120
    // so that position tracking stays finite.
    const double patternTempo = store.patternForPlay(playback.pattern).tempo;
    const double tempo = usableTempo(transport.bpm) ? transport.bpm
                         : usableTempo(patternTempo) ? patternTempo
                                                     : 120.0;

    if (!transport.hasPosition)
    {
        // The sequencer's own transport keeps running.
        hostRunning = false;
        baseOffset = 0;
        playback.render(store, samples, sampleRate, transport.bpm, &BlockAdapter::append, this);
        if (arp != nullptr)
        {
            const Pattern& p = store.patternForPlay(playback.pattern);
            arp->render(p, samples, sampleRate, usableTempo(transport.bpm) ? transport.bpm : p.tempo,
                        &BlockAdapter::appendArp, this);
        }
        return;
    }

    const double q = transport.positionQuarters;
    if (!transport.isPlaying || !std::isfinite(q))
    {
        if (hostRunning)
        {
            playback.stop();
            stopped = true;
        }
        hostRunning = false;
        baseOffset = 0;
        if (arp != nullptr)
            arp->render(store.patternForPlay(playback.pattern), samples, sampleRate, tempo,
                        &BlockAdapter::appendArp, this);
        return;
    }

    const double quartersPerSample = tempo / (60.0 * sampleRate);
    const auto reposition = [&](double quarter)
    {
        playback.seekToQuarter(store, quarter);
        if (arp != nullptr)
            arp->rephase();
    };

    if (!hostRunning)
    {
        playback.start(playback.pattern);
        reposition(q);
        restarted = true;
    }
    else if (std::abs(q - expectedQuarters) > 1.5 * quartersPerSample)
    {
        reposition(q);
        restarted = true;
    }
    hostRunning = true;

    const double loopStart = transport.loopStartQuarters;
    const double loopEnd = transport.loopEndQuarters;
    if (transport.isLooping && std::isfinite(loopStart) && std::isfinite(loopEnd) && loopEnd > loopStart
        && usableTempo(tempo))
    {
        double pos = q;
        int done = 0;
        while (true)
        {
            if (pos >= loopEnd - kLoopTolerance)
            {
                pos = wrapIntoLoop(pos, loopStart, loopEnd);
                reposition(pos);
                if (done > 0)
                    appendRestart(done);
                else
                    restarted = true;
            }
            // Bound in floating point: a far loop end must not overflow the cast.
            const double untilEnd = std::ceil((loopEnd - pos) / quartersPerSample - kLoopTolerance);
            const int piece = static_cast<int>(std::clamp(untilEnd, 1.0, static_cast<double>(samples - done)));
            baseOffset = done;
            renderPiece(store, playback, piece, sampleRate, tempo, arp);
            done += piece;
            pos += piece * quartersPerSample;
            if (done >= samples)
                break;
        }
        if (pos >= loopEnd - kLoopTolerance)
        {
            pos = wrapIntoLoop(pos, loopStart, loopEnd);
            reposition(pos);
            restartPending = true;
        }
        baseOffset = 0;
        expectedQuarters = pos;
        return;
    }

    baseOffset = 0;
    renderPiece(store, playback, samples, sampleRate, tempo, arp);
    expectedQuarters = q + tempo * samples / (60.0 * sampleRate);
}

} // namespace kiv::seq
