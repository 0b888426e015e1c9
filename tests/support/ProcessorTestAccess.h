#pragma once

#include "plugin/KIVStudioProcessor.h"

// Reaches inside the processor where a test must see or drive what a host
// cannot: engine rates, a smaller MIDI budget, single sequencer events.
class KIVStudioProcessorTestAccess
{
public:
    static void limitMidiOutput(KIVStudioProcessor& p, std::size_t bytes) { p.midiOut.prepare(bytes); }

    static double synthVoiceRate(const KIVStudioProcessor& p, int s) { return p.synthVoices[static_cast<std::size_t>(s)].getSampleRate(); }
    static double drumEngineRate(const KIVStudioProcessor& p) { return p.drumEngine.sampleRate(); }
    static double metronomeRate(const KIVStudioProcessor& p) { return p.metronome.sampleRate; }
    static double tempoScannerRate(const KIVStudioProcessor& p) { return p.tempoScanner.sampleRate; }
    static double routerRate(const KIVStudioProcessor& p) { return p.router.sampleRate; }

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
