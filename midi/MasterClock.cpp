/*
 * start and stop only set flags, and render turns them into Stop, Start or Continue bytes at
 * offset 0 before sending the clock bytes of the block. phase counts the samples to the next clock
 * and carries over from one render call to the next, so clock spacing does not depend on block
 * length.
 */
#include "midi/MasterClock.h"

#include <algorithm>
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
    return callback(context, &status, 1, offset) ? 0 : 1;
}
} // namespace

void MasterClock::start(bool fromStart)
{
    running = true;
    // Drops a Stop that has not been rendered yet, so stop followed by start sends only Start or
    // Continue.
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

    // The negated comparisons also turn away NaN.
    if (! (tempo > 0.0) || ! (sampleRate > 0.0) || ! running)
        return refused;
    // At 48000 Hz and tempo 120 this is 1000 samples.
    const double interval = sampleRate * 60.0 / (tempo * 24.0);
    // A clock faster than one per sample cannot be sent (and would never leave the loop).
    if (! (interval >= 1.0))
        return refused;

    while (phase < static_cast<double>(length))
    {
        refused += send(callback, context, clockByte, static_cast<int>(std::max(phase, 0.0)));
        phase += interval;
    }
    // Rebases phase to the next block: a clock due at 1000 in a block of 512 becomes 488.
    phase -= static_cast<double>(length);
    return refused;
}
} // namespace kiv::midi
