/*
 * Turns what a JUCE play head reports into the transport for one block. Where no position is kept,
 * the report is copied as it stands and nothing earlier matters. Otherwise a frame count, a tempo
 * and an anchor (one beat at one frame) carry over from block to block; a report corrects them,
 * and the beat handed out is worked out from the anchor. That path moves on by the previous
 * block's length, so it has to run once per block, in order.
 */
#include "plugin/HostPlayHead.h"

#include <algorithm>
#include <cmath>

namespace kiv::plugin
{
namespace
{
using Position = juce::AudioPlayHead::PositionInfo;

core::HostTransport hostPlayHeadAsReported(const juce::Optional<Position>& position)
{
    core::HostTransport host;
    // Beat and tempo are both required: if either is missing, the transport goes back as
    // constructed, without the playing flag or the loop.
    if (! position.hasValue() || ! position->getPpqPosition().hasValue() || ! position->getBpm().hasValue())
        return host;
    host.present = true;
    host.playing = position->getIsPlaying();
    host.ppq = *position->getPpqPosition();
    host.bpm = *position->getBpm();
    const auto loop = position->getLoopPoints();
    host.looping = loop.hasValue() && position->getIsLooping();
    host.loopStart = loop.hasValue() ? loop->ppqStart : 0.0;
    host.loopEnd = loop.hasValue() ? loop->ppqEnd : 0.0;
    const auto samplePosition = position->getTimeInSamples();
    host.hasSamplePosition = samplePosition.hasValue();
    host.samplePosition = samplePosition.hasValue() ? *samplePosition : 0;
    return host;
}
} // namespace

core::HostTransport HostPlayHead::read(juce::AudioPlayHead* head, int samples, double sampleRate,
                                       bool keepsLastPosition)
{
    if (head == nullptr)
        return keepsLastPosition ? keep(juce::nullopt, samples, sampleRate) : core::HostTransport {};
    const auto position = head->getPosition();
    if (! keepsLastPosition)
        return hostPlayHeadAsReported(position);
    return keep(position, samples, sampleRate);
}

double HostPlayHead::beatAt(std::int64_t at, double rate) const
{
    // At 120 bpm and 44100 Hz, 44100 frames past the anchor add 44100 * 120 / (60 * 44100) = 2
    // beats. Working from the anchor keeps rounding errors from adding up over the blocks.
    return anchorBeat + static_cast<double>(at - anchorFrame) * bpm / (60.0 * rate);
}

core::HostTransport HostPlayHead::keep(const juce::Optional<Position>& position, int samples, double rate)
{
    if (! std::isfinite(rate) || rate <= 0.0)
        rate = 44100.0;
    // Where the transport is now if nothing changed: one block further while playing.
    if (known && playing)
        frame += lastSamples;
    // Stored only after the advance above, which needs the previous block's length and not this
    // one's.
    lastSamples = std::max(samples, 0);

    if (position.hasValue())
    {
        const auto told = position->getBpm();
        // A missing, non-finite or non-positive tempo leaves the last usable one in force.
        const double tempo = told.hasValue() && std::isfinite(*told) && *told > 0.0 ? *told : bpm;
        const auto hostFrame = position->getTimeInSamples();
        if (const auto beat = position->getPpqPosition())
        {
            anchorBeat = *beat;
            frame = anchorFrame = hostFrame.orFallback(known ? frame : 0);
        }
        else if (! known || (hostFrame.hasValue() && *hostFrame != frame))
        {
            // A start or a move without the beat: from the frame at this tempo,
            // kept inside the bar the host names (a tempo map may lie before it).
            frame = anchorFrame = hostFrame.orFallback(0);
            anchorBeat = static_cast<double>(frame) * tempo / (60.0 * rate);
            const auto bar = position->getBarCount();
            const auto signature = position->getTimeSignature();
            if (bar.hasValue() && signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
            {
                // Bar length in quarters: 6/8 gives 6 * 4 / 8 = 3. In 4/4, bar 3 spans beats 12 to
                // 16, so an estimate of 14 stays and 17 becomes 12.
                const double perBar = signature->numerator * 4.0 / signature->denominator;
                const double barStart = static_cast<double>(*bar) * perBar;
                if (anchorBeat < barStart || anchorBeat >= barStart + perBar)
                    anchorBeat = barStart;
            }
        }
        else if (tempo != bpm)
        {
            // The tempo changed where the transport is: the beat runs on from here.
            anchorBeat = beatAt(frame, rate);
            anchorFrame = frame;
        }
        bpm = tempo;
        playing = position->getIsPlaying();
        const auto loop = position->getLoopPoints();
        looping = loop.hasValue() && position->getIsLooping();
        loopStart = loop.hasValue() ? loop->ppqStart : 0.0;
        loopEnd = loop.hasValue() ? loop->ppqEnd : 0.0;
        known = true;
    }
    // Before a first position arrives there is nothing to run on from.
    if (! known)
        return {};

    core::HostTransport host;
    host.present = true;
    host.playing = playing;
    host.ppq = beatAt(frame, rate);
    host.bpm = bpm;
    host.looping = looping;
    host.loopStart = loopStart;
    host.loopEnd = loopEnd;
    host.hasSamplePosition = true;
    host.samplePosition = frame;
    return host;
}
} // namespace kiv::plugin
