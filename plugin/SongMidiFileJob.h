#pragma once

#include "plugin/SongMidiFile.h"

#include <atomic>
#include <thread>

namespace kiv::plugin
{
// One MIDI file write on its own thread, started from a capture taken on the
// message thread (it plays the song through a private processor per part,
// which takes a while for a long song). The editor polls isDone on its timer;
// destroying the job cancels it and joins, within a block.
class SongMidiFileJob
{
public:
    SongMidiFileJob(ExportCapture capture, const juce::File& file);
    ~SongMidiFileJob();
    SongMidiFileJob(const SongMidiFileJob&) = delete;
    SongMidiFileJob& operator=(const SongMidiFileJob&) = delete;

    bool isDone() const { return done.load(); }
    void cancel() { cancelled = true; }
    // Blocks until the write ends; then the result.
    MidiFileResult wait();

private:
    std::atomic<bool> cancelled { false };
    std::atomic<bool> done { false };
    MidiFileResult result;
    std::thread thread;
};
} // namespace kiv::plugin
