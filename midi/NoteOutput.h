#pragma once

#include "midi/OutputSink.h"
#include "midi/Router.h"

#include <array>

namespace kiv::midi
{
// MIDI note output of played parts: a note-on per trigger on the part's channel, and for
// synth parts the memory of the note last sent so that it is released before the next one.
// Drum parts get no note-offs. Channels and the note switch come from the router's per-block
// copy of the settings. Audio thread only; each call returns how many messages the sink
// refused.
struct NoteOutput
{
    std::array<int, 5> lastSynthNote = { -1, -1, -1, -1, -1 };

    // Sends the note-on of a triggered part 0..13 (the caller has checked that it is audible),
    // releasing the synth part's previous note first. The note is held within 0..127.
    int trigger(int part, int note, int offset, const Router& settings, OutputWrite write, void* context);

    // Sends the note-off of a synth part's last note, if any, and forgets it.
    int release(int part, int offset, const Router& settings, OutputWrite write, void* context);

    // Releases every synth note that was sent, S1 to S5.
    int allNotesOff(int offset, const Router& settings, OutputWrite write, void* context);

    // Forgets the sent notes without sending anything.
    void reset() { lastSynthNote.fill(-1); }
};
} // namespace kiv::midi
