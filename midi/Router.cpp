/*
 * Parses incoming MIDI bytes into events and follows an external clock. process sorts each message
 * by its status byte and passes it to the real-time, system common or channel handler.
 * processClock and advance share the sample counters: process must see a block's messages before
 * advance closes that block, because offsets are added to the samples counted so far. advance also
 * detects in Auto mode that the clock has gone silent.
 */
#include "midi/Router.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kiv::midi
{
namespace
{
bool isUsableRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

void emit(EventCallback callback, void* context, const Event& event)
{
    if (callback != nullptr)
        callback(context, event);
}

Event globalEvent(EventType type, int offset)
{
    Event event;
    event.type = type;
    event.offset = offset;
    return event;
}
} // namespace

void Router::reset()
{
    // Puts every channel back to no NRPN selected. The sample rate and the settings, such as
    // clockMode and bendRange, are kept.
    channelState.fill(ChannelState {});
    program = 0;
    running = false;
    clockCount = 0;
    externalClock = false;
    samplesSinceClock = 0.0;
    clockOffset = -1;
    measuredTempo = 0.0;
    totalSamples = 0;
    lastClockSample = -1;
    runningStatus = 0;
}

void Router::setSampleRate(double rate)
{
    // An unusable rate is stored as 0, which switches tempo measurement off in processClock. The
    // sample count restarts because positions counted at the old rate cannot be compared with new
    // ones.
    sampleRate = isUsableRate(rate) ? rate : 0.0;
    lastClockSample = -1;
    measuredTempo = 0.0;
    totalSamples = 0;
}

bool Router::followsExternalClock() const
{
    if (clockMode == ClockMode::Internal)
        return false;
    if (clockMode == ClockMode::External)
        return true;
    // In Auto the first clock received sets this, and half a second without clocks clears it.
    return externalClock;
}

void Router::process(const std::uint8_t* bytes, int length, int offset, EventCallback callback, void* context)
{
    if (bytes == nullptr || length <= 0)
        return;

    const std::uint8_t status = bytes[0];
    if (status >= 0xF8)
    {
        // Real-time messages may fall between the bytes of others and leave the running status alone.
        processRealTime(status, offset, callback, context);
        return;
    }
    if (status >= 0xF0)
    {
        // System common messages cancel running status, so data bytes that follow are ignored
        // until a new channel status arrives.
        runningStatus = 0;
        processSystemCommon(bytes, length, offset, callback, context);
        return;
    }
    if (status >= 0x80)
    {
        runningStatus = status;
        processChannel(status, bytes + 1, length - 1, offset, callback, context);
        return;
    }
    // Here the first byte is data, so the message is read with the last channel status. With none
    // remembered, the bytes are dropped.
    if (runningStatus != 0)
        processChannel(runningStatus, bytes, length, offset, callback, context);
}

void Router::processRealTime(std::uint8_t status, int offset, EventCallback callback, void* context)
{
    if (clockMode == ClockMode::Internal)
        return;

    switch (status)
    {
        case 0xF8: processClock(offset, callback, context); break;
        case 0xFA:
            running = true;
            clockCount = 0;
            // Forgetting the last clock keeps the pause around a transport message from being
            // measured as a tempo.
            lastClockSample = -1;
            emit(callback, context, globalEvent(EventType::Start, offset));
            break;
        case 0xFB:
            // Unlike Start, Continue leaves clockCount alone, so counting goes on from where it
            // stopped.
            running = true;
            lastClockSample = -1;
            emit(callback, context, globalEvent(EventType::Continue, offset));
            break;
        case 0xFC:
            running = false;
            lastClockSample = -1;
            emit(callback, context, globalEvent(EventType::Stop, offset));
            break;
        default: break;
    }
}

void Router::processClock(int offset, EventCallback callback, void* context)
{
    if (isAuto())
        externalClock = true;
    samplesSinceClock = 0.0;
    clockOffset = offset;

    if (offset >= 0 && sampleRate > 0.0)
    {
        // Positions are counted across blocks, so the spacing is right even when two clocks fall
        // in different blocks.
        const std::int64_t absolute = static_cast<std::int64_t>(totalSamples) + offset;
        if (lastClockSample >= 0)
        {
            const std::int64_t spacing = absolute - lastClockSample;
            // Two clocks at the same sample give no spacing to divide by.
            if (spacing > 0)
            {
                // 24 clocks per quarter note.
                const double tempo = sampleRate * 60.0 / (static_cast<double>(spacing) * 24.0);
                // At 48000 Hz a spacing of 1000 samples gives 120. A result outside 20..300 leaves
                // the previous tempo in place.
                if (tempo >= 20.0 && tempo <= 300.0)
                    measuredTempo = tempo;
            }
        }
        lastClockSample = absolute;
    }

    // Stops at the largest int, as signed overflow would be undefined.
    if (clockCount < std::numeric_limits<int>::max())
        ++clockCount;

    Event event = globalEvent(EventType::Clock, offset);
    event.data2 = clockCount;
    event.tempo = measuredTempo;
    emit(callback, context, event);
}

void Router::processSystemCommon(const std::uint8_t* bytes, int length, int offset, EventCallback callback,
                                 void* context)
{
    const std::uint8_t status = bytes[0];
    // A truncated message, or one with a status byte where data belongs, produces no event.
    if (status == 0xF3 && length >= 2 && bytes[1] < 0x80)
    {
        if (programEnabled && bytes[1] < 64)
        {
            Event event = globalEvent(EventType::SongSelect, offset);
            event.data2 = bytes[1];
            emit(callback, context, event);
        }
        return;
    }
    if (status == 0xF2 && length >= 3 && bytes[1] < 0x80 && bytes[2] < 0x80)
    {
        if (clockMode != ClockMode::Internal)
        {
            Event event = globalEvent(EventType::SongPosition, offset);
            // The low seven bits come first, so data bytes 5 and 1 give 133.
            event.data2 = bytes[1] | (bytes[2] << 7);
            emit(callback, context, event);
        }
        return;
    }
    // System exclusive and the other system messages are not received.
}

void Router::advance(int length, double rate, EventCallback callback, void* context)
{
    if (isUsableRate(rate) && rate != sampleRate)
    {
        sampleRate = rate;
        // A new rate makes the old sample positions and tempo meaningless, so measurement begins
        // again.
        lastClockSample = -1;
        measuredTempo = 0.0;
        totalSamples = 0;
    }
    if (length > 0)
        totalSamples += static_cast<std::uint64_t>(length);

    // Loss detection applies to Auto alone. Clearing its state here means that a later switch to
    // Auto waits for a fresh clock.
    if (! isAuto())
    {
        externalClock = false;
        samplesSinceClock = 0.0;
        clockOffset = -1;
        return;
    }

    if (isUsableRate(rate) && length > 0 && externalClock)
    {
        // A clock in this block restarts the count from its own position: offset 100 in a block of
        // 512 leaves 411 samples. Otherwise the whole block is added.
        if (clockOffset >= 0 && clockOffset < length)
            samplesSinceClock = static_cast<double>(length - 1 - clockOffset);
        else
            samplesSinceClock += static_cast<double>(length);

        // Half a second of silence, 24000 samples at 48000 Hz, counts as a lost clock.
        // externalClock is cleared first, so the event is sent once per loss.
        if (samplesSinceClock >= rate * 0.5)
        {
            externalClock = false;
            samplesSinceClock = 0.0;
            emit(callback, context, globalEvent(EventType::ClockLost, length - 1));
        }
    }
    // The offset belongs to the block that just ended.
    clockOffset = -1;
}

double Router::bendSemitones(const Event& event) const
{
    const double range = static_cast<double>(std::clamp(bendRange, -12, 12));
    // 8192 is the centre: with a range of 2, 12288 gives 1 semitone and 0 gives -2. The top value
    // 16383 stays just short of the full range, and a negative range reverses the direction.
    const double bend = static_cast<double>(std::clamp(event.data2, 0, 16383) - 8192) / 8192.0;
    return bend * range;
}
} // namespace kiv::midi
