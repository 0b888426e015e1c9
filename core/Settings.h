#pragma once

#include "dsp/EffectSettings.h"
#include "seq/Pattern.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace kiv::core
{
constexpr int kParts = 14; // drum parts 0..8, synth parts 9..13
constexpr int kDrumParts = seq::kLastDrumPart + 1;
constexpr int kSynthParts = seq::kSynthParts;
constexpr int kFirstSynthPart = seq::kFirstSynthPart;
constexpr int kEffects = 3;
constexpr int kSamples = 207;
constexpr int kGridSteps = 128;

// Panel and host settings. The message thread (panel, host parameters, state
// restore) writes them and the audio thread reads them where it uses them, so
// every one is an atomic. Member names are also the keys of the state document.
struct Settings
{
    Settings() { resetToDefaults(); }
    void resetToDefaults();

    // One effect slot's settings as the effects stage takes them, clamped.
    dsp::EffectSettings effectSettings(int slot) const
    {
        dsp::EffectSettings fx;
        fx.type = static_cast<std::uint8_t>(std::clamp(fxType[slot].load(), 0, 15));
        fx.edit1 = static_cast<std::uint8_t>(std::clamp(fxEdit1[slot].load(), 0, 127));
        fx.edit2 = static_cast<std::uint8_t>(std::clamp(fxEdit2[slot].load(), 0, 127));
        return fx;
    }

    std::array<std::atomic<float>, kParts> level;
    std::array<std::atomic<float>, kParts> pitch;
    std::array<std::atomic<float>, kParts> pan;
    std::array<std::atomic<bool>, kParts> mute;
    std::array<std::atomic<bool>, kParts> solo;
    std::array<std::atomic<int>, kParts> sample;

    std::array<std::atomic<int>, kDrumParts> drumEgTime;
    std::array<std::atomic<int>, kDrumParts> drumAmpEg;
    std::array<std::atomic<int>, kDrumParts> drumModType;
    std::array<std::atomic<int>, kDrumParts> drumModDest;
    std::array<std::atomic<int>, kDrumParts> drumModSpeed;
    std::array<std::atomic<int>, kDrumParts> drumModDepth;
    std::array<std::atomic<bool>, kDrumParts> drumAccentEnabled;
    std::array<std::atomic<bool>, kDrumParts> drumModBpmSync;

    std::array<std::atomic<int>, kParts> bus;
    std::array<std::atomic<bool>, kParts> send;
    std::array<std::atomic<int>, kParts> select;
    // The part plays on its own stereo output while the host has it on.
    std::array<std::atomic<bool>, kParts> ownBus;

    std::array<std::atomic<int>, kEffects> fxType; // state key "type"
    std::array<std::atomic<int>, kEffects> fxEdit1; // state key "edit1"
    std::array<std::atomic<int>, kEffects> fxEdit2; // state key "edit2"
    std::atomic<bool> chain12;
    std::atomic<bool> chain23;
    std::atomic<int> selectedEffect; // state key "selected"

    std::atomic<int> midiClockMode; // 0 "INTERNAL", 1 "EXTERNAL", 2 "AUTO"
    std::atomic<int> midiDrumChannel;
    std::array<std::atomic<int>, kSynthParts> midiSynthChannel;
    std::atomic<int> midiBendRange;
    std::atomic<bool> midiNoteEnabled;
    std::atomic<bool> midiProgramEnabled;
    std::atomic<bool> midiControlEnabled;
    std::atomic<bool> midiExclusiveEnabled;

    std::atomic<int> exportTailSeconds;
    std::atomic<int> drumAccentLevel;
    std::atomic<int> synthAccentLevel;
    std::atomic<bool> drumAccentMotion;
    std::atomic<bool> synthAccentMotion;

    std::atomic<float> arpRibbonPosition;
    std::atomic<float> arpSliderPosition;
    std::atomic<bool> arpRibbonTouched;
    std::atomic<bool> arpReverse;
    std::atomic<int> masterTune;
    std::atomic<bool> protect;
    std::atomic<int> globalMasterTune;
    std::atomic<bool> globalProtect;
    std::atomic<bool> globalArpReverse;

    std::atomic<int> selectedPart;
    std::atomic<int> page;
    std::atomic<int> currentPattern;
    std::atomic<int> patternLength;
    std::atomic<int> bpm;
    std::atomic<int> transpose;
    std::atomic<int> metronomeMode; // 0 "Off" .. 5 "On->3/4"
    std::atomic<bool> songMode;
    std::atomic<int> motionRecordPart;

    std::atomic<float> tube; // "VALVE FORCE"
    std::atomic<float> master;
    std::atomic<float> audioInputLevel;
    std::atomic<bool> audioInThru;
};

// Transport and status shared with the panel; the audio thread owns most of
// the transitions.
struct Status
{
    Status() { reset(); }
    void reset();

    std::atomic<bool> running;
    std::atomic<bool> hostSynced;
    std::atomic<bool> hostPlaying;
    std::atomic<bool> clockStopped;
    std::atomic<bool> recordArmed;
    std::atomic<bool> recording;
    std::atomic<bool> recordStartRequest;
    std::atomic<bool> countInPending;
    std::atomic<int> playingStep;
    std::atomic<int> songPosition;
    std::atomic<int> autoBpmState; // 0 idle, 1 scanning, 2 result, 3 no result
    std::atomic<int> autoBpmResult;
    std::atomic<bool> tempoLock;
    std::atomic<int> midiOutDropped;
    std::atomic<int> recordQueueOverflow;
    std::atomic<int> sequencerOverflow;
    // Times the output came out NaN or infinite and the rest of its block was
    // silenced (the stages before it keep this from happening: it stays 0).
    std::atomic<int> nonFiniteOutput;
};

// Counters of lost data stop at their maximum instead of wrapping round.
inline void saturatingIncrement(std::atomic<int>& counter)
{
    int value = counter.load();
    while (value < std::numeric_limits<int>::max() && ! counter.compare_exchange_weak(value, value + 1))
    {
    }
}
} // namespace kiv::core
