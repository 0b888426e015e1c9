// Song mode at the audio block's start: which song plays, when the song player
// drives the block instead of the pattern sequencer, what follows a song's end,
// and the transport's starts, holds and seeks of the song player.
#include "core/Block.h"

#include "song/SongEntry.h"
#include "song/Timeline.h"

#include <algorithm>
#include <cmath>

namespace kiv::core
{

namespace
{
bool isPlayablePart(int part) { return part >= 0 && part < kParts; }
} // namespace

void Instrument::takeSongSnapshot(Block& block)
{
    const auto& snapshot = block.context->songs;
    block.songs = snapshot.value;
    block.songEntry = nullptr;
    if (block.songs == nullptr)
        return;

    if (snapshot.generation != runtime.lastSongSnapshot)
    {
        runtime.lastSongSnapshot = snapshot.generation;
        // Only choosing another song starts over with it. Any other publication
        // (an edit, a tempo change) leaves the song that plays, a next song
        // included, where it is.
        const int selected = block.songs->selectedSong;
        if (selected != runtime.lastSelectedSong)
        {
            runtime.lastSelectedSong = selected;
            runtime.currentSong = selected;
            runtime.songPlaying = false;
            runtime.songEnded = false;
        }
    }
    bindSongEntry(block);
}

void Instrument::bindSongEntry(Block& block)
{
    const auto& published = block.songs->entry(runtime.currentSong);
    block.songEntry = &published.entry;
    if (published.generation != runtime.lastSongEntry)
    {
        runtime.songTempoLock = published.entry.song.tempoLock;
        runtime.lastSongEntry = published.generation;
    }
    songPlayer.plan = &published.entry.plan;
    songPlayer.catalogue = &block.songs->catalog;

    if (published.generation == runtime.playerEntry)
        return;
    runtime.playerEntry = published.generation;
    // The player's position and event indices stay valid while the positions
    // and events do; only a song laid out anew starts again from its position.
    if (published.layout == runtime.playerLayout)
        return;
    runtime.playerLayout = published.layout;
    runtime.songPlaying = false;
    runtime.songDrumAccent = false;
    runtime.songSynthAccent = false;
    ramps.stopRecordedKnobs();
}

void Instrument::handleSongEnd(Block& block)
{
    if (! block.run || ! settings.songMode.load() || block.songEntry == nullptr || ! runtime.songPlaying)
        return;
    if (songPlayer.position < block.songEntry->song.positions.size())
        return;
    finishSong(block);
}

void Instrument::finishSong(Block& block)
{
    const auto& song = block.songEntry->song;
    int next = kiv::song::nextSongNumber(song);
    if ((block.followsExternalClock && ! block.hostSync) || runtime.stopAtSongEnd)
        next = -1;
    // A next song without positions would have nothing to play: the song ends.
    if (next >= 0 && block.songs->entry(next).entry.song.positions.empty())
        next = -1;

    runtime.songPlaying = false;
    if (next < 0)
    {
        runtime.songEnded = true;
        status.songPosition = static_cast<int>(song.positions.size());
        return;
    }

    runtime.currentSong = next;
    bindSongEntry(block);
    status.songPosition = 0;
    runtime.songMutes = 0;
    runtime.songEnded = false;
    // Within a block the next song starts at the sample after the last one's
    // end, as the next position of a song does.
    if (block.run && block.store != nullptr)
        startSongPlayer(block, 0);
}

void Instrument::chooseDriver(Block& block)
{
    const auto* entry = block.songEntry;
    if (entry == nullptr || ! settings.songMode.load() || entry->song.positions.empty())
    {
        ramps.stopRecordedKnobs();
        block.patternMode = true;
        block.songActive = false;
        if (runtime.songPlaying)
        {
            stopSongPlayer();
            runtime.songPlaying = false;
        }
        return;
    }

    block.songActive = true;
    block.patternMode = false;
    const int count = static_cast<int>(entry->song.positions.size());
    if (runtime.songEnded && status.songPosition.load() < count)
        runtime.songEnded = false;

    if (! block.run)
    {
        if (runtime.songPlaying)
            holdSongPlayer(true);
        return;
    }
    if (block.store == nullptr)
        return;
    if (! runtime.songPlaying)
    {
        if (! runtime.songEnded)
            startSongPlayer(block, status.songPosition.load());
    }
    else if (status.songPosition.load() != runtime.lastSongPosition)
    {
        startSongPlayer(block, status.songPosition.load());
    }
}

void Instrument::startSongPlayer(Block& block, int position)
{
    const auto& song = block.songEntry->song;
    const int at = std::clamp(position, 0, static_cast<int>(song.positions.size()) - 1);
    ramps.stopRecordedKnobs();
    runtime.songDrumAccent = false;
    runtime.songSynthAccent = false;
    songPlayer.start(song, *block.store, static_cast<std::size_t>(at));
    runtime.songTempo = song.tempo;
    runtime.songMutes = 0;
    runtime.songPlaying = true;
    runtime.lastSongPosition = at;
    if (at != position)
        status.songPosition = at;
}

void Instrument::stopSongPlayer()
{
    songPlayer.active = false;
    songPlayer.paused = false;
    songPlayer.sequencer.stop();
}

void Instrument::holdSongPlayer(bool hold)
{
    // A seek leaves both the player and its sequencer paused; both resume together.
    songPlayer.paused = hold;
    songPlayer.sequencer.paused = hold;
}

void Instrument::seekSongToQuarter(Block& block, double quarter)
{
    const auto* entry = block.songEntry;
    if (entry == nullptr || entry->song.positions.empty() || block.store == nullptr)
        return;
    const auto& starts = entry->timeline.starts;
    const double end = starts.empty() ? 0.0 : starts.back();
    if (starts.size() < 2 || ! std::isfinite(end) || ! (end > 0.0) || ! std::isfinite(quarter))
        return;
    const double q = std::min(quarter, end);
    if (q >= end)
    {
        stopSongPlayer();
        runtime.songPlaying = false;
        runtime.songEnded = true;
        status.songPosition = static_cast<int>(entry->song.positions.size());
    }
    else
    {
        const int at = kiv::song::positionAt(starts, q);
        if (at >= 0
            && songPlayer.seek(entry->song, *block.store, static_cast<std::size_t>(at),
                               q - starts[static_cast<std::size_t>(at)]))
        {
            runtime.songPlaying = true;
            runtime.songEnded = false;
            status.songPosition = at;
            runtime.lastSongPosition = at;
            // The tempo the seek worked out from the song's rules, not the
            // song's own, which its patterns override unless it is locked.
            runtime.songTempo = songPlayer.tempo;
        }
    }
    songBeat = q;
}

void Instrument::takeSongSeekRequest(Block& block)
{
    const double quarter = songSeekRequest.exchange(std::numeric_limits<double>::quiet_NaN());
    if (! std::isfinite(quarter) || block.hostSync || ! settings.songMode.load() || block.songEntry == nullptr
        || block.store == nullptr || block.songEntry->song.positions.empty())
        return;
    const bool sounding = block.run && runtime.songPlaying;
    seekSongToQuarter(block, std::max(quarter, 0.0));
    if (sounding)
    {
        // A jump while playing: what sounded stops, and the song goes on from there.
        ramps.stopRecordedKnobs();
        resetVoices(0);
    }
    if (block.run && runtime.songPlaying)
        holdSongPlayer(false);
}

void Instrument::captureMidiForSong(const kiv::midi::Event& event)
{
    if (! settings.songMode.load() || ! songCapture.isArmed())
        return;
    if (event.type == kiv::midi::EventType::Parameter)
        captureSongEvent(kiv::song::EventType::Knob, event.part, static_cast<int>(event.parameter),
                         static_cast<float>(event.data2));
    else if (event.type == kiv::midi::EventType::NoteOn && isPlayablePart(event.part))
        captureSongEvent(event.part < kDrumParts ? kiv::song::EventType::Drum : kiv::song::EventType::Keyboard,
                         event.part, 0, static_cast<float>(event.data1));
}
} // namespace kiv::core
