// Song export and the MIDI file of the edit song: each asks for a place,
// asks before overwriting, captures what it needs on the message thread and
// runs on its own thread, polled by the editor's timer.
#include "integration/MainEditor.h"

#include "plugin/KIVStudioProcessor.h"
#include "plugin/SongExportJob.h"
#include "plugin/SongMidiFileJob.h"
#include "song/Render.h"

namespace kiv::integration
{
namespace
{
constexpr const char* kExportTitle = "Song export";
constexpr const char* kMidiTitle = "Write MIDI file";

// The files of an export that the folder already holds.
juce::StringArray existingExportFiles(const juce::File& folder, bool stems)
{
    // File names come from the renderer by index, so this list matches what an export would write.
    // Without stems only index 0 counts; with stems it is 0 to 14, the mix and one file for each
    // of the 14 parts.
    juce::StringArray names;
    const int outputs = stems ? 15 : 1;
    for (int i = 0; i < outputs; ++i)
    {
        const juce::String name(song::renderFileName(i));
        if (folder.getChildFile(name).existsAsFile())
            names.add(name);
    }
    return names;
}
} // namespace

// The job pointer doubles as the busy flag. It is set in startExport and cleared in pollExport
// once the result is taken, so a finished export that has not been collected yet still blocks a
// new one.
bool MainEditor::exporting() const { return exportJob != nullptr; }
bool MainEditor::writingMidi() const { return midiJob != nullptr; }

void MainEditor::exportRequested(bool stems)
{
    if (exporting())
        return;
    // The folder is chosen through a callback that may come after the editor is gone. The safe
    // pointer turns null then, so the callback does nothing.
    const juce::Component::SafePointer<MainEditor> self(this);
    prompts.chooseFolder("Choose export folder",
                         [self, stems](const juce::File& folder)
                         {
                             if (self != nullptr)
                                 self->exportToFolder(folder, stems);
                         });
}

void MainEditor::exportToFolder(const juce::File& folder, bool stems)
{
    // Asked again here because another export may have started while the chooser was open.
    if (exporting() || ! folder.isDirectory())
        return;
    const auto existing = existingExportFiles(folder, stems);
    if (existing.isEmpty())
    {
        startExport(folder, stems);
        return;
    }
    // A folder holding just mix.wav gives "The folder already holds mix.wav.", then "Replace it?"
    // on the next line; two or more names give "them".
    const auto question = "The folder already holds " + existing.joinIntoString(", ") + ".\nReplace "
                          + (existing.size() == 1 ? "it" : "them") + "?";
    const juce::Component::SafePointer<MainEditor> self(this);
    prompts.confirm(kExportTitle, question,
                    [self, folder, stems](bool replace)
                    {
                        if (replace && self != nullptr)
                            self->startExport(folder, stems);
                    });
}

void MainEditor::startExport(const juce::File& folder, bool stems)
{
    // Both paths end here, straight from exportToFolder or through the confirm prompt, so the busy
    // check is repeated before the job is made.
    if (exporting())
        return;
    // The export plays the processor's songs: what the view shows goes first.
    if (hasUnpublishedChange())
        publishSongs();
    plugin::ExportSettings settings;
    settings.stems = stems;
    // Seconds outside 0..120 are pulled to the nearer end: a setting of 200 renders a tail of 120.
    settings.tailSeconds = std::clamp(processor.settings.exportTailSeconds.load(), 0, 120);
    settings.jobs = plugin::SongExportJob::defaultJobs();
    try
    {
        // If the capture or the job's constructor throws, exportJob stays null. No label or button
        // has been touched by then, so the editor is still idle and the user can try again.
        exportJob = std::make_unique<plugin::SongExportJob>(processor.captureExport(), folder, settings);
    }
    catch (const std::exception&)
    {
        prompts.notify(kExportTitle, "Engine could not prepare", false);
        return;
    }
    // The report is written only when the job ends, so its folder, stems choice and sample rate
    // are kept for pollExport.
    exportFolder = folder;
    exportStems = stems;
    exportRate = settings.sampleRate;
    exportProgress.setText("Exporting: 0%", juce::dontSendNotification);
    exportProgress.setVisible(studioVisible);
    cancelExportButton.setButtonText("Cancel");
    cancelExportButton.setEnabled(true);
    cancelExportButton.setVisible(studioVisible);
    updateStudioButtons();
}

void MainEditor::cancelExport()
{
    if (exportJob == nullptr)
        return;
    // This only asks the job to stop. The job stays in place until pollExport finds it done, so
    // exporting() remains true and no second export can start meanwhile.
    exportJob->cancel();
    // The disabled button also tells pollExport to leave the "Cancelling..." text alone.
    cancelExportButton.setEnabled(false);
    exportProgress.setText("Cancelling...", juce::dontSendNotification);
}

juce::String MainEditor::exportReport(const song::RenderResult& result, const juce::File& folder, bool stems,
                                      int sampleRate)
{
    const auto& path = folder.getFullPathName();
    // A cancel is known by its message and is tested before ok, so it gets its own wording instead
    // of the failure text.
    if (result.message == song::kRenderCancelledMessage)
        return "Export cancelled: no file in " + path + " was changed.";
    if (! result.ok)
        return juce::String(result.message) + "\n\nNo file in " + path + " was changed.";
    // Length is frames over rate: 441000 frames at 44100 read "10.00 s". The floor of 1 keeps a
    // zero rate from dividing by zero.
    const auto seconds = juce::String(static_cast<double>(result.frames) / std::max(sampleRate, 1), 2) + " s";
    const juce::String files =
        stems ? juce::String("mix.wav and part-01.wav ... part-14.wav (15 files of ") + seconds + " each)"
              : "mix.wav (" + seconds + ")";
    return juce::String(result.message) + "\n\nWritten to " + path + ":\n" + files;
}

void MainEditor::pollExport()
{
    if (exportJob == nullptr)
        return;
    if (! exportJob->isDone())
    {
        // Progress runs as a fraction, so 0.426 shows as 43%. The label is set only when its text
        // differs, which spares it needless updates between timer ticks.
        const auto text = "Exporting: " + juce::String(juce::roundToInt(exportJob->progress() * 100.0)) + "%";
        if (cancelExportButton.isEnabled() && exportProgress.getText() != text)
            exportProgress.setText(text, juce::dontSendNotification);
        return;
    }
    // The result is copied out before the job is destroyed. The job must be gone before
    // updateStudioButtons runs, so that exporting() already answers false there.
    const auto result = exportJob->wait();
    exportJob.reset();
    exportProgress.setVisible(false);
    cancelExportButton.setVisible(false);
    updateStudioButtons();
    // A cancel the user asked for is no failure: the information icon.
    const bool cancelled = result.message == song::kRenderCancelledMessage;
    prompts.notify(kExportTitle, exportReport(result, exportFolder, exportStems, exportRate), result.ok || cancelled);
}

void MainEditor::updateMidiButton()
{
    // Writing needs a song with at least one position, no MIDI job under way and no recording
    // pass. Call this after any of the three changes.
    writeMidiButton.setEnabled(! songs.edit.positions.empty() && ! writingMidi() && ! studio.recording);
}

void MainEditor::writeMidiRequested()
{
    if (writingMidi() || songs.edit.positions.empty())
        return;
    const juce::Component::SafePointer<MainEditor> self(this);
    prompts.chooseSaveFile("Write song as MIDI file", "*.mid",
                           [self](const juce::File& file)
                           {
                               if (self != nullptr)
                                   self->writeMidiTo(file);
                           });
}

void MainEditor::writeMidiTo(const juce::File& chosen)
{
    // An empty file stands for no choice, so nothing is written.
    if (writingMidi() || chosen == juce::File())
        return;
    // "song.midi" is kept, "song" becomes "song.mid" and "take.wav" becomes "take.mid". The
    // existence test has to come after this, since the final name can differ from the one picked
    // in the chooser.
    const auto file = chosen.hasFileExtension("mid;midi") ? chosen : chosen.withFileExtension("mid");
    if (! file.exists())
    {
        startMidiFile(file);
        return;
    }
    const juce::Component::SafePointer<MainEditor> self(this);
    prompts.confirm(kMidiTitle, "\"" + file.getFileName() + "\" already exists.\nReplace it?",
                    [self, file](bool replace)
                    {
                        if (replace && self != nullptr)
                            self->startMidiFile(file);
                    });
}

void MainEditor::startMidiFile(const juce::File& file)
{
    if (writingMidi() || file.isDirectory())
        return;
    // The job reads the processor's songs, not the view's working copy, so edits not yet handed
    // over would be missing from the file.
    if (hasUnpublishedChange())
        publishSongs();
    try
    {
        midiJob = std::make_unique<plugin::SongMidiFileJob>(processor.captureExport(), file);
    }
    catch (const std::exception&)
    {
        prompts.notify(kMidiTitle, "MIDI file write failed: " + file.getFileName(), false);
        return;
    }
    // With midiJob set, this disables the button until pollMidiFile clears the job.
    updateMidiButton();
}

void MainEditor::pollMidiFile()
{
    if (midiJob == nullptr || ! midiJob->isDone())
        return;
    const auto result = midiJob->wait();
    // Cleared before the button update, which reads writingMidi().
    midiJob.reset();
    updateMidiButton();
    prompts.notify(kMidiTitle, juce::String(result.message), result.ok);
}
} // namespace kiv::integration
