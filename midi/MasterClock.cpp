/*
 * Produces MIDI clock and transport messages block by block. start and stop only set flags; the
 * next render sends the message, then the clocks due, and carries the distance to the next clock
 * over in phase. quietSamples and passQuietSamples let a caller skip stretches in which nothing
 * would be sent.
 */
#include "midi/MasterClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kiv::midi
{
namespace
{
constexpr std::uint8_t clockByte = 0xF8;
constexpr std::uint8_t startByte = 0xFA;
constexpr std::uint8_t continueByte = 0xFB;
constexpr std::uint8_t stopByte = 0xFC;

int send(OutputWrite callback, void* context, std::uint8_t status, int offset)
{
    // The byte is a local, so its address is valid only during the call.
    return callback(context, &status, 1, offset) ? 0 : 1;
}
} // namespace

void MasterClock::start(bool fromStart)
{
    running = true;
    // Drops a Stop not yet sent; stop does the same to a Start or Continue, so the latest request
    // wins.
    pendingStop = false;
    pendingStart = fromStart;
    pendingContinue = ! fromStart;
    if (fromStart)
        phase = 0.0;
}

void MasterClock::stop()
{
    running = false;
    pendingStart = false;
    pendingContinue = false;
    pendingStop = true;
}

int MasterClock::render(int length, OutputWrite callback, void* context, double sampleRate, double tempo)
{
    if (length <= 0 || callback == nullptr)
        return 0;

    int refused = 0;
    if (pendingStop)
    {
        refused += send(callback, context, stopByte, 0);
        pendingStop = false;
    }
    if (pendingStart)
    {
        refused += send(callback, context, startByte, 0);
        pendingStart = false;
    }
    if (pendingContinue)
    {
        refused += send(callback, context, continueByte, 0);
        pendingContinue = false;
    }

    // Tested after the pending messages, so Stop still goes out once running is false. The negated
    // comparisons also catch NaN.
    if (! (tempo > 0.0) || ! (sampleRate > 0.0) || ! running)
        return refused;
    // At 48000 Hz and tempo 120 this is 1000 samples.
    const double interval = sampleRate * 60.0 / (tempo * 24.0);
    // A clock faster than one per sample cannot be sent (and would never leave the loop).
    if (! (interval >= 1.0))
        return refused;

    while (phase < static_cast<double>(length))
    {
        // Only the offset is truncated; phase keeps its fraction, so rounding does not add up.
        refused += send(callback, context, clockByte, static_cast<int>(std::max(phase, 0.0)));
        phase += interval;
    }
    // With an interval of 1000 and blocks of 512, clocks fall at 0 and 488, leaving 976.
    phase -= static_cast<double>(length);
    return refused;
}

namespace
{
// Must match the conditions in render, or the quiet count would disagree with what it sends.
bool clockCanTick(double sampleRate, double tempo)
{
    return tempo > 0.0 && sampleRate > 0.0 && sampleRate * 60.0 / (tempo * 24.0) >= 1.0;
}
} // namespace

int MasterClock::quietSamples(int limit, double sampleRate, double tempo) const
{
    if (limit < 1)
        return 0;
    if (pendingStart || pendingContinue || pendingStop)
        return 0;
    if (! running || ! clockCanTick(sampleRate, tempo))
        return limit;
    // render(1) sends a clock on the first sample whose phase is below 1.
    if (! (phase >= 1.0))
        return 0;
    // A phase of 2.5 gives two quiet samples. Comparing before the cast keeps a large phase out of
    // int.
    const double whole = std::floor(phase);
    return whole >= static_cast<double>(limit) ? limit : static_cast<int>(whole);
}

// Pass no more than quietSamples returned for the same rate and tempo. A stopped clock keeps its
// phase, as in render.
void MasterClock::passQuietSamples(int samples, double sampleRate, double tempo)
{
    if (samples > 0 && running && clockCanTick(sampleRate, tempo))
        phase -= static_cast<double>(samples);
}
} // namespace kiv::midi
