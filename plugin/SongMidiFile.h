#pragma once

#include "plugin/ExportCapture.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

namespace kiv::plugin
{
struct MidiFileResult
{
    bool ok = false;
    std::string message;
    int notes = 0; // note-ons written
};

inline constexpr int kMidiTicksPerQuarter = 960;

// Writes the captured song (or, with `currentPatternOnly`, one pass of the
// selected pattern) as a Standard MIDI File: a tempo track with the song's
// tempos, then one track per part holding the notes that part sends on its
// MIDI channel, as a private processor plays them. Any thread. A set `cancel`
// flag stops the write within a block and leaves an existing file as it was.
MidiFileResult writeSongMidiFile(const ExportCapture& capture, const juce::File& file, bool currentPatternOnly,
                                 const std::atomic<bool>* cancel = nullptr);

inline constexpr const char* kMidiFileCancelledMessage = "MIDI file cancelled";
} // namespace kiv::plugin
