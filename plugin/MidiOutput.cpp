// Notes of played parts going out as MIDI, stamped at the sample they arose.
#include "plugin/BlockPipeline.h"

#include <algorithm>

// Turns the parts' note starts and ends into three-byte MIDI messages, queued in midiOut at a
// sample offset. A synth trigger and emitMidiAllNotesOff both end the sounding note through
// sendNoteOff, guided by lastSynthNote, where -1 means there is nothing to end. A part without a
// positive channel sends nothing, and a message refused for lack of room is counted in
// midiOutDropped.
void KIVStudioProcessor::sendNoteOff(int part, int note, int offset)
{
    const int channel = midiChannelOf(part);
    if (note < 0 || ! settings.midiNoteEnabled.load() || channel <= 0)
        return;
    const juce::uint8 off[3] = { static_cast<juce::uint8>(0x80 | (channel - 1)),
                                 static_cast<juce::uint8>(std::min(note, 127)), 64 };
    if (! midiOut.add(off, 3, offset))
        kiv::plugin::saturatingIncrement(status.midiOutDropped);
}

// Channels count from 1, and 0 tells callers to send nothing; the status byte carries channel - 1,
// so channel 10 gives 0x89 for a note-off.
int KIVStudioProcessor::midiChannelOf(int part) const
{
    if (part >= 0 && part < kiv::plugin::kDrumParts)
        return router.drumChannel;
    if (part >= kiv::plugin::kFirstSynthPart && part < kiv::plugin::kParts)
        return router.synthChannel[static_cast<std::size_t>(part - kiv::plugin::kFirstSynthPart)];
    return 0;
}

void KIVStudioProcessor::emitMidiTrigger(int part, int note, int offset)
{
    if (part < 0 || part >= kiv::plugin::kParts || ! isAudible(part))
        return;
    const bool notes = settings.midiNoteEnabled.load();
    const int channel = midiChannelOf(part);

    if (part >= kiv::plugin::kFirstSynthPart)
    {
        // The previous note of a monophonic part ends before the new one starts.
        auto& last = midiOut.lastSynthNote[static_cast<std::size_t>(part - kiv::plugin::kFirstSynthPart)];
        sendNoteOff(part, last, offset);
        last = note;
    }

    if (notes && channel > 0)
    {
        const juce::uint8 on[3] = { static_cast<juce::uint8>(0x90 | (channel - 1)),
                                    static_cast<juce::uint8>(std::clamp(note, 0, 127)), 100 };
        if (! midiOut.add(on, 3, offset))
            kiv::plugin::saturatingIncrement(status.midiOutDropped);
    }
}

void KIVStudioProcessor::emitMidiAllNotesOff(int offset)
{
    for (int s = 0; s < kiv::plugin::kSynthParts; ++s)
    {
        auto& last = midiOut.lastSynthNote[static_cast<std::size_t>(s)];
        sendNoteOff(kiv::plugin::kFirstSynthPart + s, last, offset);
        // Cleared so that a second call does not end the same note twice.
        last = -1;
    }
}
