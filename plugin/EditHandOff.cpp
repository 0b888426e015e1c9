// Handing edits between the message thread and the audio thread: published
// copies of the pattern store and the songs, the panel's step-grid mirror, and
// the asynchronous update that folds what the audio thread recorded back into
// the master copies.
#include "plugin/KIVStudioProcessor.h"

#include <algorithm>
#include <cmath>

using kiv::core::MotionRecord;
using kiv::core::NoteRecord;

void KIVStudioProcessor::publishPatternStoreLocked()
{
    // The copy is built before anything is swapped, so a failed allocation
    // leaves the published store as it was.
    std::shared_ptr<const kiv::seq::Store> copy = kiv::seq::cloneStore(*store);
    publishedStore.publish(std::move(copy), activeBlocks);
}

void KIVStudioProcessor::publishSongLocked()
{
    // Built off the audio thread before anything is swapped; songs that did
    // not change are shared with the snapshot before and keep their numbers.
    const auto catalogue = songCatalogue();
    const auto previous = publishedSongs.shared();
    auto snapshot = kiv::core::buildPublishedSong(songBank, catalogue, previous.get(), songEntryNumbers);
    publishedSongs.publish(std::move(snapshot), activeBlocks);
}

void KIVStudioProcessor::publishStore()
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    publishPatternStoreLocked();
}

void KIVStudioProcessor::publishSongs()
{
    const juce::ScopedLock lock(songLock);
    publishSongLocked();
}

void KIVStudioProcessor::syncGridLocked()
{
    const auto& pattern = store->patternForPlay(store->current());
    settings.patternLength = pattern.length * pattern.lastStep;
    for (int part = 0; part < kiv::core::kParts; ++part)
        for (int step = 0; step < kiv::core::kGridSteps; ++step)
            stepGrid[part][step] = pattern.steps[part][step].trigger != 0;
}

void KIVStudioProcessor::applyPendingPatternRecords()
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    bool changed = false;
    const int current = store->current();

    NoteRecord note;
    while (instrument.noteRecords.pop(note))
    {
        // A record for a pattern that is no longer selected is dropped, never
        // written into the new one.
        if (note.pattern != current || store->isCompare())
            continue;
        auto& edit = store->editPattern();
        if (note.held)
            changed |= edit.recordHeldAtQuarter(note.part, note.start, note.end, note.note);
        else
            changed |= edit.recordAtQuarter(note.part, note.start, note.note, 75);
    }

    MotionRecord motion;
    while (instrument.motionRecords.pop(motion))
    {
        if (motion.pattern != current || store->isCompare())
            continue;
        changed |= store->editPattern().setMotion(motion.target, motion.parameter, kiv::seq::MotionMode::Smooth,
                                                  motion.step, motion.value);
    }

    if (changed)
    {
        syncGridLocked();
        publishPatternStoreLocked();
    }
}

void KIVStudioProcessor::applyPendingTempoEdits()
{
    const int packed = instrument.pending.patternTempo.exchange(-1);
    if (packed >= 0)
    {
        const std::lock_guard<std::mutex> lock(storeMutex);
        const int pattern = (packed >> 16) & 0xff;
        const int tempo = packed & 0xffff;
        // A tempo scanned for a pattern that is no longer selected is dropped,
        // like the other records for another pattern.
        if (pattern == store->current() && ! store->isCompare())
        {
            store->editPattern().tempo = static_cast<double>(tempo);
            publishPatternStoreLocked();
        }
    }

    const int songTempo = instrument.pending.songTempo.exchange(-1);
    const int songTempoLock = instrument.pending.songTempoLock.exchange(-1);
    if (songTempo < 20 && songTempoLock < 0)
        return;
    const juce::ScopedLock lock(songLock);
    if (songTempo >= 20)
        songBank.edit.tempo = static_cast<double>(songTempo);
    if (songTempoLock >= 0)
        songBank.edit.tempoLock = songTempoLock != 0;
    songBank.dirty = true;
    ++songBankRevision;
    publishSongLocked();
}

void KIVStudioProcessor::handleAsyncUpdate()
{
    // Records stamped with the old pattern land before a MIDI program change
    // switches patterns; tempo edits stamped with the new one land after it.
    applyPendingPatternRecords();
    applyPendingPatternSelection();
    applyPendingTempoEdits();

    juce::String drumFolder, pcmFolder;
    {
        const juce::ScopedLock lock(songLock);
        drumFolder = folder;
        pcmFolder = synthPcmFolder;
    }
    // Reloading resets the engines and cuts sounding notes, so a folder is
    // requested again only when it differs from the last request (a state
    // restore requests its folders itself).
    if (drumFolder.isNotEmpty() && drumFolder != lastRequestedDrumFolder)
        loadDrumFolder(drumFolder);
    if (pcmFolder.isNotEmpty() && pcmFolder != lastRequestedPcmFolder)
        loadSynthPcmFolder(pcmFolder);

    freeRetiredCopies();
}

void KIVStudioProcessor::applyPendingPatternSelection()
{
    const int pattern = instrument.pending.patternSelection.exchange(-1);
    if (pattern < 0 || pattern == copyCurrentPatternNumber())
        return;
    // When the store refuses (compare is on), the panel follows the store, so
    // the two never name different patterns.
    if (! selectPattern(pattern))
        settings.currentPattern = copyCurrentPatternNumber();
}

int KIVStudioProcessor::copyCurrentPatternNumber() const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    return store->current();
}

void KIVStudioProcessor::freeRetiredCopies()
{
    {
        const std::lock_guard<std::mutex> lock(storeMutex);
        publishedStore.freeRetiredIfQuiet(activeBlocks);
    }
    {
        const juce::ScopedLock lock(songLock);
        publishedSongs.freeRetiredIfQuiet(activeBlocks);
    }
    workers.freeRetiredBanks(activeBlocks);
}

void KIVStudioProcessor::UpdatePoller::stopForGood()
{
    {
        const std::lock_guard<std::mutex> pass(running);
        stopped = true;
    }
    stopTimer();
}

void KIVStudioProcessor::UpdatePoller::timerCallback()
{
    const std::lock_guard<std::mutex> pass(running);
    if (stopped)
        return;
    announceNarrowedHostParameters(owner.hostParameters);
    if (owner.instrument.takeAsyncUpdateRequest())
        owner.handleAsyncUpdate();
    else
        owner.freeRetiredCopies();
    owner.followLoadReports();
}
