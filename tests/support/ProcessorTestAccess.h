#pragma once

#include "plugin/KIVStudioProcessor.h"

// Reaches inside the processor where a test must see or drive what a host
// cannot: engine rates, a smaller MIDI budget, single sequencer events.
class KIVStudioProcessorTestAccess
{
public:
    static void limitMidiOutput(KIVStudioProcessor& p, std::size_t bytes) { p.midiOut.prepare(bytes); }

    static double synthVoiceRate(const KIVStudioProcessor& p, int s)
    {
        return p.synthVoices[static_cast<std::size_t>(s)].getSampleRate();
    }
    static double drumEngineRate(const KIVStudioProcessor& p) { return p.drumEngine.sampleRate(); }
    static double metronomeRate(const KIVStudioProcessor& p) { return p.metronome.sampleRate; }
    static double tempoScannerRate(const KIVStudioProcessor& p) { return p.tempoScanner.sampleRate; }
    static double routerRate(const KIVStudioProcessor& p) { return p.router.sampleRate; }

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

    static void applyMotion(KIVStudioProcessor& p, const kiv::seq::Event& e) { p.applyMotion(e); }
    static void advanceRamps(KIVStudioProcessor& p, int samples)
    {
        for (int i = 0; i < samples; ++i)
            p.advanceRamps();
    }
    // The block just processed moved playback (a seek, a host stop or a loop
    // wrap), which resets every voice.
    static bool transportRepositioned(const KIVStudioProcessor& p)
    {
        return p.blockAdapter.restarted || p.blockAdapter.stopped || p.blockAdapter.loopWrapped;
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
    static bool songEnded(const KIVStudioProcessor& p) { return p.runtime.songEnded; }
    static bool songPlaying(const KIVStudioProcessor& p) { return p.runtime.songPlaying; }
    static int currentSong(const KIVStudioProcessor& p) { return p.runtime.currentSong; }

    static int activeMotionRamps(const KIVStudioProcessor& p)
    {
        int n = 0;
        for (const auto& r : p.ramps.motion)
            n += r.active ? 1 : 0;
        return n;
    }
};
