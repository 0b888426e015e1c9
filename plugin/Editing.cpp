// Editing the current pattern and loading sample folders (message thread).
#include "plugin/KIVStudioProcessor.h"
#include "plugin/FactoryContent.h"
#include "core/SettingTable.h"

#include <algorithm>
#include <cmath>

// Applies edits and selections to the pattern store, and follows sample folder loads from request
// to notice. A pattern edit takes storeMutex, changes the store's working pattern and publishes a
// fresh copy for the audio thread; edits that may alter steps also refresh the panel's grid first.
// storeMutex is not recursive, so a method that locks it must not be called while it is held.
// Folder loads go another way: the path is noted under songLock, a worker loads it, and
// followLoadReports later picks up the outcome.
bool KIVStudioProcessor::selectPattern(int pattern)
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    if (! store->select(pattern))
        return false;
    settings.currentPattern = pattern;
    if (! settings.songMode.load() && ! status.tempoLock.load())
    {
        // The tempo follows the pattern only outside song mode and with the lock off. It is
        // rounded and then clamped, so 127.6 becomes 128; a non-finite tempo leaves the panel's
        // value alone, as it has no meaningful rounding.
        const double tempo = store->patternForPlay(pattern).tempo;
        if (std::isfinite(tempo))
            settings.bpm = kiv::core::clampTo(kiv::core::declared::bpm, static_cast<int>(std::lround(tempo)));
    }
    // Indexing is valid only because the store accepted the number above. Bit p of the mask
    // belongs to part p, so a mask of 513 (1 + 512) mutes parts 0 and 9 and unmutes the others,
    // discarding mute changes not saved by writePattern.
    const auto mutes = patternMutes[static_cast<std::size_t>(pattern)];
    for (int p = 0; p < kiv::core::kParts; ++p)
        settings.mute[p] = ((mutes >> p) & 1) != 0;
    syncGridLocked();
    publishPatternStoreLocked();
    return true;
}

// Only peeks, leaving the values for applyPendingMidiRoll to take. -1 means nothing is waiting,
// while 0 is a real request to switch a roll off, hence the >= 0 tests.
bool KIVStudioProcessor::hasPendingMidiRoll() const
{
    for (const auto& r : instrument.pending.roll)
        if (r.load() >= 0)
            return true;
    return instrument.pending.rollType.load() >= 0 || instrument.pending.swing.load() >= 0;
}

// Folds roll, roll type and swing changes received over MIDI into the working pattern. The step
// grid is not refreshed, because none of these touch a step's trigger.
void KIVStudioProcessor::applyPendingMidiRoll()
{
    std::array<int, kiv::core::kDrumParts> roll {};
    bool any = false;
    for (int p = 0; p < kiv::core::kDrumParts; ++p)
    {
        // Reading and clearing in one exchange means a value that arrives just afterwards stays
        // pending for the next call instead of being overwritten by the reset.
        roll[static_cast<std::size_t>(p)] = instrument.pending.roll[static_cast<std::size_t>(p)].exchange(-1);
        any |= roll[static_cast<std::size_t>(p)] >= 0;
    }
    const int rollType = instrument.pending.rollType.exchange(-1);
    const int swing = instrument.pending.swing.exchange(-1);
    if (! any && rollType < 0 && swing < 0)
        return;

    const std::lock_guard<std::mutex> lock(storeMutex);
    // The pending values have already been taken, so changes that arrive during compare are
    // dropped and do not surface once it ends.
    if (store->isCompare())
        return;
    auto& edit = store->editPattern();
    for (int p = 0; p < kiv::core::kDrumParts; ++p)
        if (roll[static_cast<std::size_t>(p)] >= 0)
            edit.rollParts[static_cast<std::size_t>(p)] = roll[static_cast<std::size_t>(p)] != 0;
    if (rollType >= 0)
        edit.setRollType(rollType);
    if (swing >= 0)
        edit.setSwing(swing);
    publishPatternStoreLocked();
}

void KIVStudioProcessor::loadDrumFolder(const juce::String& path)
{
    {
        const juce::ScopedLock lock(songLock);
        folder = path;
        // Noting the request together with the path keeps handleAsyncUpdate from seeing a
        // difference and loading the same folder a second time, which would cut sounding notes.
        lastRequestedDrumFolder = path;
    }
    workers.loadDrumFolder(path);
}

void KIVStudioProcessor::loadSynthPcmFolder(const juce::String& path)
{
    {
        const juce::ScopedLock lock(songLock);
        synthPcmFolder = path;
        lastRequestedPcmFolder = path;
    }
    workers.loadPcmFolder(path);
}

// The choice is recorded before the load starts, so that followLoadReports can tell a folder
// picked by the user from one requested by other means, however soon the report arrives.
void KIVStudioProcessor::chooseDrumFolder(const juce::String& path)
{
    {
        const juce::ScopedLock lock(songLock);
        chosenDrumFolder = path;
    }
    loadDrumFolder(path);
}

void KIVStudioProcessor::chooseSynthPcmFolder(const juce::String& path)
{
    {
        const juce::ScopedLock lock(songLock);
        chosenPcmFolder = path;
    }
    loadSynthPcmFolder(path);
}

juce::String KIVStudioProcessor::drumSlotName(int slot) const
{
    // Wrapped as UTF-8 explicitly, since JUCE's constructor for plain char pointers expects ASCII
    // and would garble accented file names.
    return juce::String(juce::CharPointer_UTF8(workers.drumSlotName(slot).c_str()));
}

juce::String KIVStudioProcessor::pcmWaveName(int wave) const
{
    return juce::String(juce::CharPointer_UTF8(workers.pcmWaveName(wave).c_str()));
}

juce::File KIVStudioProcessor::importedKitsFolder() { return kiv::plugin::factoryContentFolder().getChildFile("Kits"); }

void KIVStudioProcessor::followLoadReports()
{
    // One routine serves both kinds of load; the reference parameters select the drum or PCM
    // fields. The sequence number makes each report count once, although the poller calls this on
    // every pass.
    const auto follow = [this](const kiv::plugin::SampleLoadReport& report, std::uint64_t& seen, juce::String& chosen,
                               juce::String& saved, juce::String& lastRequested, const char* title)
    {
        if (report.sequence == seen)
            return;
        seen = report.sequence;
        bool wasChosen = false;
        {
            const juce::ScopedLock lock(songLock);
            wasChosen = report.folder == chosen;
            if (wasChosen)
                chosen.clear();
            // A chosen folder that gave nothing: the project keeps naming the
            // folder that plays. A restored one keeps its path (a drive may be
            // missing only for now).
            if (wasChosen && report.kept && saved == report.folder)
            {
                // The saved path is replaced only if it still names the reported folder, so a
                // newer request is not overwritten. Updating lastRequested with it stops
                // handleAsyncUpdate from reloading the folder that is already playing.
                saved = report.playingFolder;
                lastRequested = saved;
            }
        }
        // Silent when there is no message, and also when a folder the user did not choose has
        // loaded without the old one being kept.
        if (report.message.isEmpty() || ! (wasChosen || report.kept))
            return;
        loadNotices.push_back({ ++noticeSequence, title, report.message, ! report.kept });
        if (loadNotices.size() > 8)
            loadNotices.erase(loadNotices.begin());
    };
    follow(workers.drumReport(), seenDrumReport, chosenDrumFolder, folder, lastRequestedDrumFolder, "Load kit");
    follow(workers.pcmReport(), seenPcmReport, chosenPcmFolder, synthPcmFolder, lastRequestedPcmFolder,
           "Load synth PCM");
}

// The caller passes the highest sequence it has shown and gets the newer notices, oldest first.
// Only the last eight are held, so a slow caller can miss some.
std::vector<KIVStudioProcessor::LoadNotice> KIVStudioProcessor::loadNoticesAfter(std::uint64_t seen) const
{
    std::vector<LoadNotice> out;
    for (const auto& notice : loadNotices)
        if (notice.sequence > seen)
            out.push_back(notice);
    return out;
}

// --- pattern and pattern-set selection ---

bool KIVStudioProcessor::selectPatternSet(int set, int slot)
{
    // The lambda confines the lock to the lookup; selectPattern takes storeMutex itself and would
    // deadlock if it were still held here.
    const int pattern = [&]
    {
        const std::lock_guard<std::mutex> lock(storeMutex);
        return store->setSlot(set, slot);
    }();
    return pattern >= 0 && selectPattern(pattern);
}

bool KIVStudioProcessor::assignPatternSet(int set, int slot, int pattern)
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    if (! store->assignSet(set, slot, pattern))
        return false;
    publishPatternStoreLocked();
    return true;
}

bool KIVStudioProcessor::writePattern()
{
    if (settings.protect.load())
        return false;
    {
        const std::lock_guard<std::mutex> lock(storeMutex);
        const int current = store->current();
        std::uint16_t mutes = 0;
        for (int p = 0; p < kiv::core::kParts; ++p)
            if (settings.mute[p].load())
                mutes = static_cast<std::uint16_t>(mutes | (1u << p));
        if (! store->write(current))
            return false;
        // Mutes are stored beside the pattern only after the write succeeded, so a refused write
        // leaves the old pair intact. selectPattern reads this mask back.
        patternMutes[static_cast<std::size_t>(current)] = mutes;
        publishPatternStoreLocked();
    }
    // Runs after storeMutex has been released, because publishSongs takes songLock and the two are
    // not held together here.
    publishSongs();
    return true;
}

// --- steps ---

template <typename Edit>
bool KIVStudioProcessor::editCurrentPattern(Edit&& edit)
{
    // The callback runs with storeMutex held and must not call methods that lock it. Its false
    // result means nothing to publish, and compare is tested first so that the callback is not
    // even run then.
    const std::lock_guard<std::mutex> lock(storeMutex);
    // The stored version plays while comparing; edits wait until compare ends.
    if (store->isCompare() || ! edit(store->editPattern()))
        return false;
    syncGridLocked();
    publishPatternStoreLocked();
    return true;
}

bool KIVStudioProcessor::setStepNote(int part, int step, int note)
{
    return editCurrentPattern([&](kiv::seq::Pattern& p) { return p.setNote(part, step, note); });
}

bool KIVStudioProcessor::setStepGate(int part, int step, int gate)
{
    return editCurrentPattern([&](kiv::seq::Pattern& p) { return p.setGate(part, step, gate); });
}

void KIVStudioProcessor::toggleStep(int part, int step)
{
    editCurrentPattern(
        [&](kiv::seq::Pattern& p)
        {
            // Checked inside the callback, before the array is indexed; returning false ends the
            // edit without a publish.
            if (part < 0 || part >= kiv::seq::kTracks || step < 0 || step >= kiv::seq::kMaxSteps)
                return false;
            const bool on = p.steps[static_cast<std::size_t>(part)][static_cast<std::size_t>(step)].trigger == 0;
            return p.setTrigger(part, step, on);
        });
}

// Returns a copy, so the result stays valid after the lock is released. Out of range gives a
// default step. During compare it shows the stored version, the one being heard.
kiv::seq::Step KIVStudioProcessor::stepCell(int part, int step) const
{
    if (part < 0 || part >= kiv::seq::kTracks || step < 0 || step >= kiv::seq::kMaxSteps)
        return {};
    const std::lock_guard<std::mutex> lock(storeMutex);
    return store->patternForPlay(store->current())
        .steps[static_cast<std::size_t>(part)][static_cast<std::size_t>(step)];
}

int KIVStudioProcessor::stepEnabled(int part, int step) const { return stepCell(part, step).trigger; }

int KIVStudioProcessor::patternMotionValue(int target, int parameter, int step) const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    return store->patternForPlay(store->current()).motionValue(target, parameter, step);
}

bool KIVStudioProcessor::setPatternMotion(int target, int parameter, int mode, int step, int value)
{
    // Rejected before the cast, so that no value outside the three modes reaches the pattern.
    if (mode < 0 || mode > 2)
        return false;
    return editCurrentPattern(
        [&](kiv::seq::Pattern& p)
        { return p.setMotion(target, parameter, static_cast<kiv::seq::MotionMode>(mode), step, value); });
}

// --- pattern settings ---

bool KIVStudioProcessor::setArpScale(int scale)
{
    return editCurrentPattern([&](kiv::seq::Pattern& p) { return p.setArpScale(scale); });
}

int KIVStudioProcessor::arpScale() const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    return store->patternForPlay(store->current()).arpScale;
}

int KIVStudioProcessor::arpCenterNote(int part) const
{
    if (part < kiv::core::kFirstSynthPart || part >= kiv::core::kParts)
        return 60;
    const std::lock_guard<std::mutex> lock(storeMutex);
    // The array holds synth parts only, so the first synth part is entry 0; without the check
    // above, a drum part would give a negative index.
    return store->patternForPlay(store->current())
        .arpCenterNotes[static_cast<std::size_t>(part - kiv::core::kFirstSynthPart)];
}

void KIVStudioProcessor::setPatternLength(int steps)
{
    // Rounds up to whole pages of 16 steps, from 1 to 8: 16 gives 1, 17 gives 2 and 200 gives 8.
    // With the last step at 16, a request for 17 steps therefore becomes 32.
    const int pages = steps <= 0 ? 1 : std::min((steps + 15) / 16, 8);
    const bool changed = editCurrentPattern(
        [&](kiv::seq::Pattern& p)
        {
            // Both setters must run, so evaluate them before combining.
            const bool length = p.setLength(pages);
            const bool last = p.setLastStep(16);
            return length && last;
        });
    if (changed)
        publishSongs();
}

// Changes the pattern's own tempo and leaves the panel's bpm setting alone. The range matches the
// one adoptPatternTempo accepts when playback moves to another pattern.
bool KIVStudioProcessor::setPatternTempo(int tempo)
{
    if (tempo < 20 || tempo > 300)
        return false;
    const bool changed = editCurrentPattern(
        [&](kiv::seq::Pattern& p)
        {
            p.tempo = static_cast<double>(tempo);
            return true;
        });
    if (changed)
        publishSongs();
    return changed;
}

void KIVStudioProcessor::toggleDrumRoll(int part)
{
    if (part < 0 || part >= kiv::core::kDrumParts)
        return;
    editCurrentPattern(
        [&](kiv::seq::Pattern& p)
        {
            auto& roll = p.rollParts[static_cast<std::size_t>(part)];
            roll = ! roll;
            return true;
        });
}

bool KIVStudioProcessor::drumRollEnabled(int part) const
{
    if (part < 0 || part >= kiv::core::kDrumParts)
        return false;
    const std::lock_guard<std::mutex> lock(storeMutex);
    return store->patternForPlay(store->current()).rollParts[static_cast<std::size_t>(part)];
}

int KIVStudioProcessor::currentRollType() const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    return store->patternForPlay(store->current()).rollType;
}

void KIVStudioProcessor::cycleRollType()
{
    // Steps 2, 3, 4 and back to 2. The current type is read inside the edit, under the lock, so
    // two quick presses advance twice.
    editCurrentPattern([](kiv::seq::Pattern& p) { return p.setRollType(p.rollType >= 4 ? 2 : p.rollType + 1); });
}

// --- mixing ---

void KIVStudioProcessor::setPartMuted(int part, bool on)
{
    if (part < 0 || part >= kiv::core::kParts)
        return;
    // This is the live mute; it joins the pattern only through writePattern. In song mode the
    // change is also passed on as a song event, 1 for on and 0 for off.
    settings.mute[part] = on;
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Mute, part, 0, on ? 1.0f : 0.0f);
}

void KIVStudioProcessor::setPartSoloed(int part, bool on)
{
    if (part < 0 || part >= kiv::core::kParts)
        return;
    settings.solo[part] = on;
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Solo, part, 0, on ? 1.0f : 0.0f);
}

// --- step recording ---

bool KIVStudioProcessor::recordStepEntry(int part, int step, int note)
{
    if (part < kiv::core::kFirstSynthPart || part >= kiv::core::kParts)
        return false;
    // Step entry is for synth parts only. The step is switched on and given its note in one edit,
    // so no half-entered step is published.
    return editCurrentPattern([&](kiv::seq::Pattern& p) { return p.setStep(part, step, true, note, 75); });
}

bool KIVStudioProcessor::recordStepRestOrTie(int part, int step, bool tie)
{
    if (part < kiv::core::kFirstSynthPart || part >= kiv::core::kParts)
        return false;
    // A tie or a rest also goes through the shared edit path, so it is refused during compare and
    // reports false if the pattern declines it.
    return editCurrentPattern([&](kiv::seq::Pattern& p)
                              { return tie ? p.recordTie(part, step) : p.recordRest(part, step); });
}
