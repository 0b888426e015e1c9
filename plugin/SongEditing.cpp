// The songs on the message thread: copies and replacement of the master bank,
// and the recorded pass of song events that an editor arms, drains and finishes.
#include "plugin/KIVStudioProcessor.h"

#include "song/Catalogue.h"
#include "song/Timeline.h"

#include <cmath>

kiv::song::Catalogue KIVStudioProcessor::songCatalogue() const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    auto catalogue = kiv::song::catalogFromStore(*store);
    for (std::size_t p = 0; p < catalogue.size(); ++p)
        catalogue[p].mutes = patternMutes[p];
    return catalogue;
}

kiv::song::Bank KIVStudioProcessor::copySongs() const
{
    std::uint64_t revision = 0;
    return copySongs(revision);
}

kiv::song::Bank KIVStudioProcessor::copySongs(std::uint64_t& revision) const
{
    const juce::ScopedLock lock(songLock);
    revision = songBankRevision;
    return songBank;
}

std::uint64_t KIVStudioProcessor::songsRevision() const
{
    const juce::ScopedLock lock(songLock);
    return songBankRevision;
}

std::uint64_t KIVStudioProcessor::replaceSongs(kiv::song::Bank bank)
{
    const auto catalogue = songCatalogue();
    const juce::ScopedLock lock(songLock);
    // Everything that can fail happens before the bank changes: the snapshot
    // is built from the new bank and published, then the bank is moved in.
    const auto previous = publishedSongs.shared();
    auto snapshot = kiv::core::buildPublishedSong(bank, catalogue, previous.get(), songEntryNumbers);
    publishedSongs.publish(std::move(snapshot), activeBlocks);
    songBank = std::move(bank);
    return ++songBankRevision;
}

int KIVStudioProcessor::currentSongPositionCount() const
{
    const juce::ScopedLock lock(songLock);
    return static_cast<int>(songBank.edit.positions.size());
}

bool KIVStudioProcessor::armSongCapture(const kiv::song::Song& song)
{
    if (instrument.songCapture.isArmed())
        return false;
    const auto timeline = kiv::song::buildTimeline(song, songCatalogue());
    return instrument.songCapture.arm(song, timeline, instrument.songBeat.load());
}

bool KIVStudioProcessor::armSongCapture()
{
    const auto catalogue = songCatalogue();
    const juce::ScopedLock lock(songLock);
    if (instrument.songCapture.isArmed())
        return false;
    const auto timeline = kiv::song::buildTimeline(songBank.edit, catalogue);
    return instrument.songCapture.arm(songBank.edit, timeline, instrument.songBeat.load());
}

void KIVStudioProcessor::drainSongCapture()
{
    if (instrument.songCapture.isArmed())
        instrument.songCapture.drain();
}

bool KIVStudioProcessor::finishSongCapture(kiv::song::Song& song)
{
    return instrument.songCapture.finish(song, instrument.songBeat.load());
}

bool KIVStudioProcessor::finishSongCapture()
{
    const juce::ScopedLock lock(songLock);
    // An empty pass merges without changing anything; the bank stays as it is.
    const auto before = songBank.edit.events;
    if (! instrument.songCapture.finish(songBank.edit, instrument.songBeat.load()) || songBank.edit.events == before)
        return false;
    songBank.dirty = true;
    ++songBankRevision;
    publishSongLocked();
    return true;
}

void KIVStudioProcessor::abandonSongCapture() { instrument.songCapture.abandon(); }
