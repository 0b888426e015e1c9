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
    // A position a hair short of the end (from summing sample advances) is the
    // end itself, so it wraps to the start instead of staying put.
    if (r >= length - kLoopTolerance)
        r = 0.0;
    return start + r;
}

bool usableTempo(double tempo) { return std::isfinite(tempo) && tempo > 0.0; }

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
    hadSamplePosition = false;
    lastSamplePosition = 0;
    lastSamples = 0;
    lastBpm = 0.0;
}

void BlockAdapter::renderPiece(const Store& store, Playback& playback, int samples, double sampleRate, double tempo,
                               Arpeggiator* arp)
{
    playback.render(store, samples, sampleRate, tempo, &BlockAdapter::append, this);
    if (arp != nullptr)
        arp->render(store.patternForPlay(playback.pattern), samples, sampleRate, tempo, &BlockAdapter::appendArp, this);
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
    if (samples < 1 || ! (sampleRate > 0.0) || ! std::isfinite(sampleRate))
        return;

    // A pattern tempo that cannot be used (a damaged store) falls back to 120
    // so that position tracking stays finite.
    const double patternTempo = store.patternForPlay(playback.pattern).tempo;
    const double tempo = usableTempo(transport.bpm) ? transport.bpm : usableTempo(patternTempo) ? patternTempo : 120.0;

    if (! transport.hasPosition)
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
    if (! transport.isPlaying || ! std::isfinite(q))
    {
        if (hostRunning)
        {
            playback.stop();
            stopped = true;
        }
        hostRunning = false;
        hadSamplePosition = false;
        baseOffset = 0;
        if (arp != nullptr)
            arp->render(store.patternForPlay(playback.pattern), samples, sampleRate, tempo, &BlockAdapter::appendArp,
                        this);
        return;
    }

    const double quartersPerSample = tempo / (60.0 * sampleRate);
    const auto reposition = [&](double quarter, double unplayedFrom)
    {
        playback.seekToQuarter(store, quarter, unplayedFrom);
        if (arp != nullptr)
            arp->rephase();
    };

    // Hosts round their musical position (to 1/960 or 1/1920 of a quarter,
    // or compute it in floating point from a tempo map), so a small
    // difference from where playback stands is rounding, not a relocation:
    // playback keeps its own course and, when the host's sample clock cannot
    // vouch for it, runs slightly faster or slower through the block so it
    // ends where the host will be. Only a real move of the play head seeks.
    double pos = q;
    double rate = 1.0;
    if (! hostRunning)
    {
        playback.start(playback.pattern);
        reposition(q, q);
        restarted = true;
    }
    else
    {
        const double error = q - expectedQuarters;
        const double tolerance = std::max(kRoundingToleranceQuarters, 1.5 * quartersPerSample);
        // Even under a running sample clock, a difference this large is the
        // musical position itself moving (a host looping without loop points).
        const bool clockContinued = hostClockContinued(transport) && std::abs(error) <= kContinuedClockLimitQuarters;
        if (! clockContinued && ! (std::abs(error) <= tolerance))
        {
            reposition(q, q);
            restarted = true;
        }
        else
        {
            // Playback's own position, never the host's rounded one: taking
            // that without moving playback would let the two drift apart.
            pos = expectedQuarters;
            if (! clockContinued && std::abs(error) > 0.5 * quartersPerSample)
                rate = std::clamp(1.0 + error / (samples * quartersPerSample), 0.5, 1.5);
        }
    }
    hostRunning = true;
    rememberHostClock(transport, samples);

    const double renderTempo = tempo * rate;
    const double qps = quartersPerSample * rate;
    const double loopStart = transport.loopStartQuarters;
    const double loopEnd = transport.loopEndQuarters;
    if (transport.isLooping && std::isfinite(loopStart) && std::isfinite(loopEnd) && loopEnd > loopStart
        && usableTempo(tempo))
    {
        // The loop end rarely falls on a sample: the wrap lands up to a sample
        // past the loop start, and hits in that last sample still play.
        const auto wrap = [&]
        {
            pos = wrapIntoLoop(pos, loopStart, loopEnd);
            reposition(pos, std::max(loopStart, pos - qps));
        };
        int done = 0;
        while (true)
        {
            if (pos >= loopEnd - kLoopTolerance)
            {
                wrap();
                if (done > 0)
                    appendRestart(done);
                else
                    restarted = true;
            }
            // Bound in floating point: a far loop end must not overflow the cast.
            // Samples until the position counts as having reached the end, with
            // the same tolerance as the wrap itself.
            const double untilEnd = std::ceil((loopEnd - kLoopTolerance - pos) / qps);
            const int piece = static_cast<int>(std::clamp(untilEnd, 1.0, static_cast<double>(samples - done)));
            baseOffset = done;
            renderPiece(store, playback, piece, sampleRate, renderTempo, arp);
            done += piece;
            pos += piece * qps;
            if (done >= samples)
                break;
        }
        if (pos >= loopEnd - kLoopTolerance)
        {
            wrap();
            restartPending = true;
        }
        baseOffset = 0;
        expectedQuarters = pos;
        return;
    }

    baseOffset = 0;
    renderPiece(store, playback, samples, sampleRate, renderTempo, arp);
    expectedQuarters = pos + samples * qps;
}

bool BlockAdapter::hostClockContinued(const Transport& transport) const
{
    return transport.hasSamplePosition && hadSamplePosition
           && transport.samplePosition == lastSamplePosition + lastSamples && transport.bpm == lastBpm;
}

void BlockAdapter::rememberHostClock(const Transport& transport, int samples)
{
    hadSamplePosition = transport.hasSamplePosition;
    lastSamplePosition = transport.samplePosition;
    lastSamples = samples;
    lastBpm = transport.bpm;
}

} // namespace kiv::seq
