// Saving the whole instrument into the host's project and restoring it: the
// document is built from, and read into, copies first, so a restore that
// fails any check leaves the running instrument exactly as it was.
#include "plugin/KIVStudioProcessor.h"
#include "core/SettingTable.h"
#include "seq/StoreCodec.h"
#include "state/SongBankTree.h"
#include "state/StateDocument.h"

void KIVStudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    destData.reset();
    try
    {
        // What the audio thread recorded belongs in the saved store.
        applyPendingPatternRecords();
        applyPendingTempoEdits();

        kiv::state::SavedState saved;
        saved.settings = &settings;
        saved.editorZoom = editorZoom.load();
        for (int s = 0; s < kiv::core::kSynthParts; ++s)
            saved.synthParts[static_cast<std::size_t>(s)] = synthParts.state(s);
        for (int p = 0; p < kiv::core::kParts; ++p)
            for (int step = 0; step < kiv::core::kGridSteps; ++step)
                saved.grid[static_cast<std::size_t>(p)][static_cast<std::size_t>(step)] = stepGrid[p][step].load();
        {
            const juce::ScopedLock lock(songLock);
            saved.folder = folder;
            saved.synthPcmFolder = synthPcmFolder;
            saved.songs = kiv::song::toValueTree(songBank);
        }
        {
            const std::lock_guard<std::mutex> lock(storeMutex);
            saved.patternMutes = patternMutes;
            saved.sequencer = kiv::seq::encodePatternStore(*store);
        }
        kiv::state::writeStateDocument(saved, destData);
    }
    catch (...)
    {
        // Out of memory: the host gets no state rather than a broken one.
        destData.reset();
    }
}

void KIVStudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    kiv::state::RestoredState restored;
    if (! kiv::state::readStateDocument(data, sizeInBytes, restored))
        return;
    try
    {
        // The audio thread's copy of the new store is made before anything
        // changes, so running out of memory here changes nothing either.
        std::shared_ptr<const kiv::seq::Store> published = kiv::seq::cloneStore(*restored.store);
        applyRestoredState(restored, std::move(published));
    }
    catch (...)
    {
    }
}

void KIVStudioProcessor::applyRestoredState(kiv::state::RestoredState& restored,
                                            std::shared_ptr<const kiv::seq::Store> publishedCopy)
{
    using kiv::core::SettingGroup;
    const auto& from = *restored.settings;
    const auto copyGroup = [&](SettingGroup group)
    {
        for (const auto* d : kiv::core::settingTable())
            if (d->group == group)
                for (int i = 0; i < d->copies(); ++i)
                    d->set(settings, i, d->get(from, i));
    };

    copyGroup(SettingGroup::Root);
    // The working settings follow the committed global ones.
    settings.protect = settings.globalProtect.load();
    settings.arpReverse = settings.globalArpReverse.load();
    settings.masterTune = settings.globalMasterTune.load();

    if (restored.hasEffectState)
    {
        copyGroup(SettingGroup::EffectState);
        copyGroup(SettingGroup::Effect);
        copyGroup(SettingGroup::Route);
    }

    copyGroup(SettingGroup::Part);
    copyGroup(SettingGroup::DrumPart);
    for (int p = 0; p < kiv::core::kParts; ++p)
        for (int step = 0; step < kiv::core::kGridSteps; ++step)
            stepGrid[p][step] = restored.grid[static_cast<std::size_t>(p)][static_cast<std::size_t>(step)];
    for (int s = 0; s < kiv::core::kSynthParts; ++s)
    {
        kiv::synth::PartState state;
        state.load(restored.patches[static_cast<std::size_t>(s)]);
        // A part's saved patch carries its own master tune (a host may have
        // automated it); parts without one take the global master tune.
        if (! restored.patchSaved[static_cast<std::size_t>(s)])
            state.values[static_cast<std::size_t>(kiv::synth::Parameter::MasterTuneCents)] =
                settings.globalMasterTune.load();
        for (int k = 0; k < kiv::synth::parameterCount; ++k)
            synthParts.store(s, static_cast<kiv::synth::Parameter>(k), state.values[static_cast<std::size_t>(k)]);
    }

    {
        const std::lock_guard<std::mutex> lock(storeMutex);
        store = std::move(restored.store);
        patternMutes = restored.patternMutes;
        settings.currentPattern = store->current();
        syncGridLocked();
        publishedStore.publish(std::move(publishedCopy), activeBlocks);
    }

    // The songs are published against the new store's patterns either way.
    if (restored.songs != nullptr)
        replaceSongs(std::move(*restored.songs));
    else
        publishSongs();

    {
        const juce::ScopedLock lock(songLock);
        folder = restored.folder;
        synthPcmFolder = restored.synthPcmFolder;
    }
    editorZoom = restored.editorZoom;
    // Both folders load again at once, even when their paths did not change
    // (their files may have), so a bounce that starts right away can wait for
    // them; a bank found unchanged stays as it is. An offline processor plays
    // the banks it was given.
    if (workers.started())
    {
        if (restored.folder.isNotEmpty())
            loadDrumFolder(restored.folder);
        if (restored.synthPcmFolder.isNotEmpty())
            loadSynthPcmFolder(restored.synthPcmFolder);
    }
    requestAsyncUpdate();
    announceRestoredHostParameters(hostParameters);
}
