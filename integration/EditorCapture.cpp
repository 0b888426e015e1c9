// Song-event capture from the studio view's "Record events" switch: arming a
// pass over the working copy's edit song, and ending it into that song.
#include "integration/MainEditor.h"

#include "plugin/KIVStudioProcessor.h"

namespace kiv::integration
{
void MainEditor::recordEvents(bool on)
{
    if (on)
        startRecording();
    else
        stopRecording();
    updateStudioButtons();
}

void MainEditor::startRecording()
{
    // The pass records over the song as the processor plays it: what the
    // view shows is handed over first, and the catalogue is taken afresh.
    if (hasUnpublishedChange())
        publishSongs();
    catalog = processor.songCatalogue();
    if (processor.armSongCapture(songs.edit))
        return;
    studio.recording = false;
    studio.clearArmed = false;
    studio.setRecordEventsState(false);
    studio.sync();
}

void MainEditor::stopRecording()
{
    if (! processor.songCaptureArmed())
        return;
    std::uint64_t revision = 0;
    auto current = processor.copySongs(revision);
    if (revision == songsRevision)
    {
        if (processor.finishSongCapture(songs.edit))
        {
            songs.dirty = true;
            studio.repaint();
            publishSongs();
        }
        return;
    }
    // The processor's bank changed during the pass (a restore, a tempo edit).
    // The pass still belongs on its song when the arrangement is the one it
    // was recorded over; otherwise it has no place and is dropped. Either
    // way the working copy follows the processor.
    if (current.edit.positions == songs.edit.positions && processor.finishSongCapture(current.edit))
    {
        current.dirty = true;
        songs = std::move(current);
        studio.repaint();
        publishSongs();
    }
    else
    {
        processor.abandonSongCapture();
    }
    refreshSongs();
}

void MainEditor::endCaptureForClose()
{
    if (processor.songCaptureArmed())
        processor.abandonSongCapture();
}
} // namespace kiv::integration
