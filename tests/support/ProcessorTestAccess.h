#pragma once

#include "plugin/KIVStudioProcessor.h"
#include "tests/support/InstrumentTestAccess.h"

// Reaches inside the processor where a test must see or drive what a host
// cannot: engine rates, a smaller MIDI budget, single sequencer events.
class KIVStudioProcessorTestAccess
{
public:
    static void limitMidiOutput(KIVStudioProcessor& p, std::size_t bytes)
    {
        InstrumentTestAccess::limitMidiOutput(p.instrument, bytes);
    }

    static double synthVoiceRate(const KIVStudioProcessor& p, int s)
    {
        return InstrumentTestAccess::synthVoiceRate(p.instrument, s);
    }
    static double drumEngineRate(const KIVStudioProcessor& p)
    {
        return InstrumentTestAccess::drumEngineRate(p.instrument);
    }
    static double metronomeRate(const KIVStudioProcessor& p)
    {
        return InstrumentTestAccess::metronomeRate(p.instrument);
    }
    static double tempoScannerRate(const KIVStudioProcessor& p)
    {
        return InstrumentTestAccess::tempoScannerRate(p.instrument);
    }
    static double routerRate(const KIVStudioProcessor& p) { return InstrumentTestAccess::routerRate(p.instrument); }

    // The store the audio thread reads in its next block.
    static const kiv::seq::Store& publishedStore(const KIVStudioProcessor& p)
    {
        return *p.publishedStore.acquire()->value;
    }
    // The banks the processor plays (shared owners, as an export takes them).
    static std::shared_ptr<const kiv::drum::Bank> sharedDrumBank(const KIVStudioProcessor& p)
    {
        return p.workers.sharedDrumBank();
    }
    static std::shared_ptr<const kiv::synth::PcmBank> sharedPcmBank(const KIVStudioProcessor& p)
    {
        return p.workers.sharedPcmBank();
    }

    static void setQuietRuns(KIVStudioProcessor& p, bool on) { InstrumentTestAccess::setQuietRuns(p.instrument, on); }
    static void applyMotion(KIVStudioProcessor& p, const kiv::seq::Event& e)
    {
        InstrumentTestAccess::applyMotion(p.instrument, e);
    }
    static void advanceRamps(KIVStudioProcessor& p, int samples)
    {
        InstrumentTestAccess::advanceRamps(p.instrument, samples);
    }
    // The block just processed moved playback (a seek, a host stop or a loop
    // wrap), which resets every voice.
    static bool transportRepositioned(const KIVStudioProcessor& p)
    {
        return InstrumentTestAccess::transportRepositioned(p.instrument);
    }
    // Edits the master song bank as the song editing operations do.
    template <typename Edit>
    static void editSongs(KIVStudioProcessor& p, Edit&& edit)
    {
        {
            const juce::ScopedLock lock(p.songLock);
            edit(p.songBank);
        }
        p.publishSongs();
    }
    static std::uint16_t patternMute(KIVStudioProcessor& p, int pattern)
    {
        const std::lock_guard<std::mutex> lock(p.storeMutex);
        return p.patternMutes[static_cast<std::size_t>(pattern)];
    }
    static void setPatternMute(KIVStudioProcessor& p, int pattern, std::uint16_t mask)
    {
        const std::lock_guard<std::mutex> lock(p.storeMutex);
        p.patternMutes[static_cast<std::size_t>(pattern)] = mask;
    }
    template <typename Edit>
    static void editStore(KIVStudioProcessor& p, Edit&& edit)
    {
        const std::lock_guard<std::mutex> lock(p.storeMutex);
        edit(*p.store);
        p.syncGridLocked();
        p.publishPatternStoreLocked();
    }
    static juce::String drumFolder(KIVStudioProcessor& p)
    {
        const juce::ScopedLock lock(p.songLock);
        return p.folder;
    }
    static juce::String synthPcmFolder(KIVStudioProcessor& p)
    {
        const juce::ScopedLock lock(p.songLock);
        return p.synthPcmFolder;
    }
    // Song mode as the audio thread left it after the last block.
    static bool songEnded(const KIVStudioProcessor& p) { return InstrumentTestAccess::songEnded(p.instrument); }
    static bool songPlaying(const KIVStudioProcessor& p) { return InstrumentTestAccess::songPlaying(p.instrument); }
    static int currentSong(const KIVStudioProcessor& p) { return InstrumentTestAccess::currentSong(p.instrument); }

    static int activeMotionRamps(const KIVStudioProcessor& p)
    {
        return InstrumentTestAccess::activeMotionRamps(p.instrument);
    }
};
