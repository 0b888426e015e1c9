#pragma once

#include "core/Instrument.h"

// Reaches inside the instrument's audio path where a test must see or drive
// what a driver cannot: engine rates, a smaller MIDI budget, single sequencer
// events, what the last block did to the transport.
class InstrumentTestAccess
{
public:
    using Instrument = kiv::core::Instrument;

    static void limitMidiOutput(Instrument& i, std::size_t bytes) { i.midiOut.prepare(bytes); }

    static double synthVoiceRate(const Instrument& i, int s)
    {
        return i.synthVoices[static_cast<std::size_t>(s)].getSampleRate();
    }
    static double drumEngineRate(const Instrument& i) { return i.drumEngine.sampleRate(); }
    static double metronomeRate(const Instrument& i) { return i.metronome.sampleRate; }
    static double tempoScannerRate(const Instrument& i) { return i.tempoScanner.sampleRate; }
    static double routerRate(const Instrument& i) { return i.router.sampleRate; }

    // Renders every sample through every step, for comparison with quiet runs.
    static void setQuietRuns(Instrument& i, bool on) { i.quietRuns = on; }
    static std::uint64_t samplesInRuns(const Instrument& i) { return i.samplesInRuns; }

    static void applyMotion(Instrument& i, const kiv::seq::Event& e) { i.applyMotion(e); }
    static void advanceRamps(Instrument& i, int samples)
    {
        for (int n = 0; n < samples; ++n)
            i.advanceRamps();
    }
    // The block just processed moved playback (a seek, a host stop or a loop
    // wrap), which resets every voice.
    static bool transportRepositioned(const Instrument& i)
    {
        return i.blockAdapter.restarted || i.blockAdapter.stopped || i.blockAdapter.loopWrapped;
    }
    // Song mode as the audio thread left it after the last block.
    static bool songEnded(const Instrument& i) { return i.runtime.songEnded; }
    static bool songPlaying(const Instrument& i) { return i.runtime.songPlaying; }
    static int currentSong(const Instrument& i) { return i.runtime.currentSong; }

    static int activeMotionRamps(const Instrument& i)
    {
        int n = 0;
        for (const auto& r : i.ramps.motion)
            n += r.active ? 1 : 0;
        return n;
    }
    // Voices sounding now (drum voices plus active synth voices).
    static int soundingVoices(const Instrument& i)
    {
        int n = i.drumEngine.activeVoices();
        for (const auto& v : i.synthVoices)
            n += v.isActive() ? 1 : 0;
        return n;
    }
};
