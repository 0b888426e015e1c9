// The studio page's transport: play and stop, the play head the audio thread
// publishes, and the song time a click on the timeline sends the song to.
#include "integration/MainEditor.h"

#include "plugin/KIVStudioProcessor.h"
#include "song/Timeline.h"

namespace kiv::integration
{
void MainEditor::wireTransport()
{
    studio.readTransport = [this] { return transportState(); };
    studio.onTransport = [this](bool play) { setTransport(play); };
    studio.onSeek = [this](double quarter) { processor.requestSongSeek(quarter); };
}

studio::StudioView::Transport MainEditor::transportState() const
{
    const auto head = processor.songPlayHead();
    studio::StudioView::Transport t;
    t.quarter = head.quarter;
    t.tempo = head.tempo;
    t.playing = head.playing;
    t.hostDriven = processor.status.hostSynced.load();
    t.running = t.hostDriven ? processor.status.hostPlaying.load() : processor.status.running.load();
    return t;
}

void MainEditor::setTransport(bool play)
{
    // A host's transport drives the instrument; its own run state would not be heard.
    if (processor.status.hostSynced.load())
        return;
    if (! play)
    {
        processor.status.running = false;
        return;
    }
    // A song that played to its end starts again from the top.
    const double end = song::buildTimeline(songs.edit, catalog).length();
    if (end > 0.0 && processor.songPlayHead().quarter >= end)
        processor.requestSongSeek(0.0);
    processor.settings.songMode = true;
    processor.status.running = true;
}

bool MainEditor::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::spaceKey)
        return false;
    if (studioVisible)
        studio.togglePlay();
    else
        panel.keyPressed(key);
    return true;
}
} // namespace kiv::integration
