// The editor's working copy of the song bank: what the studio view edits, how
// it is handed to the processor, and when it follows the processor instead.
#include "integration/MainEditor.h"

#include "plugin/KIVStudioProcessor.h"
#include "state/SongBankTree.h"

namespace kiv::integration
{
juce::MemoryBlock MainEditor::serializeSongs() const
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    song::toValueTree(songs).writeToStream(out);
    out.flush();
    return block;
}

bool MainEditor::hasUnpublishedChange() const { return serializeSongs() != published; }

void MainEditor::publishSongs()
{
    try
    {
        auto bytes = serializeSongs();
        songsRevision = processor.replaceSongs(songs);
        published = std::move(bytes);
    }
    catch (const std::bad_alloc&)
    {
        // Nothing changed in the processor; the timer tries again.
    }
    updateStudioButtons();
}

void MainEditor::refreshSongs()
{
    songs = processor.copySongs(songsRevision);
    catalog = processor.songCatalogue();
    published = serializeSongs();
    // The view's selection may point past the new song's positions or events.
    if (studio.selectedEvent >= static_cast<int>(songs.edit.events.size()))
        studio.selectedEvent = -1;
    studio.sync();
    studio.repaint();
    updateStudioButtons();
}

void MainEditor::followProcessorSongs()
{
    // A pass being recorded keeps the song it was armed over; it settles with
    // the processor's bank when it ends.
    if (processor.songCaptureArmed() || processor.songsRevision() == songsRevision)
        return;
    // A change of the editor's own that was not handed over yet wins: it is
    // newer than the bank it was made on, and publishing it moves the revision.
    if (hasUnpublishedChange())
        publishSongs();
    else
        refreshSongs();
}

void MainEditor::updateStudioButtons()
{
    const bool hasPositions = ! songs.edit.positions.empty();
    studio.setRecordEventsEnabled(hasPositions || studio.recording);
    studio.exportEnabled = hasPositions && ! exporting();
    studio.sync();
    studio.setWriteSongEnabled(! processor.settings.protect.load() && ! studio.recording);
    updateMidiButton();
}
} // namespace kiv::integration
