/*
 * Turns triggers into three-byte note messages for the sink. For synth parts, trigger first calls
 * release, which ends the remembered note, and then stores the new one, so each part has at most
 * one note to release. Both look up the channel and the note switch in the settings passed with
 * the call.
 */
#include "midi/NoteOutput.h"

#include <algorithm>
#include <cstdint>

namespace kiv::midi
{
namespace
{
constexpr int firstSynthPart = 9;
constexpr int lastPart = 13;

// The part's channel 1..16, or 0 when it has none.
int channelOf(int part, const Router& settings)
{
    const int channel = part < firstSynthPart ? settings.drumChannel
                                              : settings.synthChannel[static_cast<std::size_t>(part - firstSynthPart)];
    // Any number outside 1..16 becomes 0, so callers have a single value to test before they build
    // a status byte.
    return channel >= 1 && channel <= 16 ? channel : 0;
}

int sendNote(std::uint8_t kind, int channel, int note, int velocity, int offset, OutputWrite write, void* context)
{
    // A missing sink counts as one refused message, so the loss still shows in the total.
    if (write == nullptr)
        return 1;
    // The low four bits of the status hold the channel counted from 0: a note-on (0x90) for
    // channel 10 starts with 0x99.
    const std::uint8_t message[3] = { static_cast<std::uint8_t>(kind | (channel - 1)),
                                      static_cast<std::uint8_t>(std::clamp(note, 0, 127)),
                                      static_cast<std::uint8_t>(velocity) };
    return write(context, message, 3, offset) ? 0 : 1;
}
} // namespace

int NoteOutput::release(int part, int offset, const Router& settings, OutputWrite write, void* context)
{
    if (part < firstSynthPart || part > lastPart)
        return 0;
    int& last = lastSynthNote[static_cast<std::size_t>(part - firstSynthPart)];
    int refused = 0;
    const int channel = channelOf(part, settings);
    if (last >= 0 && settings.noteEnabled && channel != 0)
        refused = sendNote(0x80, channel, last, 64, offset, write, context);
    // Forgotten even when nothing was sent or the sink refused, so a second release does not
    // repeat the note-off.
    last = -1;
    return refused;
}

int NoteOutput::trigger(int part, int note, int offset, const Router& settings, OutputWrite write, void* context)
{
    if (part < 0 || part > lastPart)
        return 0;
    // Clamped before it is stored, so the later note-off carries the same number as the note-on.
    const int sent = std::clamp(note, 0, 127);
    int refused = 0;
    if (part >= firstSynthPart)
    {
        refused += release(part, offset, settings, write, context);
        // Remembered even while notes are off, so that turning them on releases it later.
        lastSynthNote[static_cast<std::size_t>(part - firstSynthPart)] = sent;
    }
    const int channel = channelOf(part, settings);
    if (settings.noteEnabled && channel != 0)
        refused += sendNote(0x90, channel, sent, 100, offset, write, context);
    return refused;
}

int NoteOutput::allNotesOff(int offset, const Router& settings, OutputWrite write, void* context)
{
    int refused = 0;
    for (int part = firstSynthPart; part <= lastPart; ++part)
        refused += release(part, offset, settings, write, context);
    return refused;
}
} // namespace kiv::midi
