// Editing the current pattern and loading sample folders (message thread).
#include "plugin/KIVStudioProcessor.h"

#include <algorithm>
#include <cmath>

bool KIVStudioProcessor::selectPattern(int pattern)
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    if (! store->select(pattern))
        return false;
    settings.currentPattern = pattern;
    if (! settings.songMode.load() && ! status.tempoLock.load())
    {
        const double tempo = store->patternForPlay(pattern).tempo;
        if (std::isfinite(tempo))
            settings.bpm = std::clamp(static_cast<int>(std::lround(tempo)), 20, 300);
    }
    const auto mutes = patternMutes[static_cast<std::size_t>(pattern)];
    for (int p = 0; p < kiv::plugin::kParts; ++p)
        settings.mute[p] = ((mutes >> p) & 1) != 0;
    syncGridLocked();
    publishPatternStoreLocked();
    return true;
}

bool KIVStudioProcessor::hasPendingMidiRoll() const
{
    for (const auto& r : pending.roll)
        if (r.load() >= 0)
            return true;
    return pending.rollType.load() >= 0 || pending.swing.load() >= 0;
}

void KIVStudioProcessor::applyPendingMidiRoll()
{
    std::array<int, kiv::plugin::kDrumParts> roll {};
    bool any = false;
    for (int p = 0; p < kiv::plugin::kDrumParts; ++p)
    {
        roll[static_cast<std::size_t>(p)] = pending.roll[static_cast<std::size_t>(p)].exchange(-1);
        any |= roll[static_cast<std::size_t>(p)] >= 0;
    }
    const int rollType = pending.rollType.exchange(-1);
    const int swing = pending.swing.exchange(-1);
    if (! any && rollType < 0 && swing < 0)
        return;

    const std::lock_guard<std::mutex> lock(storeMutex);
    if (store->isCompare())
        return;
    auto& edit = store->editPattern();
    for (int p = 0; p < kiv::plugin::kDrumParts; ++p)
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
