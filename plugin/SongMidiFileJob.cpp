/*
 * Runs one MIDI file write on a worker thread and hands back its result once that thread is
 * joined.
 */
#include "plugin/SongMidiFileJob.h"

namespace kiv::plugin
{
SongMidiFileJob::SongMidiFileJob(ExportCapture capture, const juce::File& file)
{
    thread = std::thread(
        [this, capture = std::move(capture), file]
        {
            result = writeSongMidiFile(capture, file, false, &cancelled);
            // Set after result is stored, so a poller that sees done finds it complete.
            done = true;
        });
}

SongMidiFileJob::~SongMidiFileJob()
{
    cancel();
    if (thread.joinable())
        thread.join();
}

MidiFileResult SongMidiFileJob::wait()
{
    if (thread.joinable())
        thread.join();
    return result;
}
} // namespace kiv::plugin
