// Notes of played parts going out as MIDI, stamped at the sample they arose.
#include "core/Block.h"

#include <algorithm>

namespace kiv::core
{

// Does nothing for a negative note, so callers may pass a lastSynthNote of -1. It leaves that
// field alone; resetting or replacing it is the caller's job.
void Instrument::sendNoteOff(int part, int note, int offset)
{
    const int channel = midiChannelOf(part);
    if (note < 0 || ! settings.midiNoteEnabled.load() || channel <= 0)
        return;
    // The low four bits of the status byte hold the channel counted from 0, so channel 10 gives
    // 0x89.
    const std::uint8_t off[3] = { static_cast<std::uint8_t>(0x80 | (channel - 1)),
                                  static_cast<std::uint8_t>(std::min(note, 127)), 64 };
    if (! midiOut.add(off, 3, offset))
        saturatingIncrement(status.midiOutDropped);
}

// Returns a channel counted from 1. Zero stands for "no channel", and both senders stay silent on
// it.
int Instrument::midiChannelOf(int part) const
{
    if (part >= 0 && part < kDrumParts)
        return router.drumChannel;
    if (part >= kFirstSynthPart && part < kParts)
        return router.synthChannel[static_cast<std::size_t>(part - kFirstSynthPart)];
    return 0;
}

void Instrument::emitMidiTrigger(int part, int note, int offset)
{
    if (part < 0 || part >= kParts || ! isAudible(part))
        return;
    const bool notes = settings.midiNoteEnabled.load();
    const int channel = midiChannelOf(part);

    if (part >= kFirstSynthPart)
    {
        // The previous note of a monophonic part ends before the new one starts.
        auto& last = midiOut.lastSynthNote[static_cast<std::size_t>(part - kFirstSynthPart)];
        // Both messages carry the same offset, so the order of the two add calls alone keeps the
        // note-off ahead of the note-on.
        sendNoteOff(part, last, offset);
        last = note;
    }

    if (notes && channel > 0)
    {
        const std::uint8_t on[3] = { static_cast<std::uint8_t>(0x90 | (channel - 1)),
                                     static_cast<std::uint8_t>(std::clamp(note, 0, 127)), 100 };
        if (! midiOut.add(on, 3, offset))
            saturatingIncrement(status.midiOutDropped);
    }
}

void Instrument::emitMidiAllNotesOff(int offset)
{
    for (int s = 0; s < kSynthParts; ++s)
    {
        auto& last = midiOut.lastSynthNote[static_cast<std::size_t>(s)];
        sendNoteOff(kFirstSynthPart + s, last, offset);
        // With -1 stored, the next trigger of this part sends no second note-off for the same
        // note.
        last = -1;
    }
}
} // namespace kiv::core
