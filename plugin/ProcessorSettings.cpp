/*
 * Puts the settings and the running status back to their starting values. Settings go through
 * loops over all parts, the drum parts, the effects and the synth parts, then field by field.
 * Status has its own reset, so clearing the run flags and counters leaves the settings as they
 * are.
 */
#include "plugin/ProcessorSettings.h"

namespace kiv::plugin
{
void Settings::resetToDefaults()
{
    for (int p = 0; p < kParts; ++p)
    {
        level[p] = 0.72f;
        pitch[p] = 0.5f;
        pan[p] = 0.0f;
        mute[p] = false;
        solo[p] = false;
        // Sample numbers count from 1 while parts count from 0, so part 0 starts on sample 1 and
        // part 4 on sample 5.
        sample[p] = p + 1;
        bus[p] = 0;
        send[p] = false;
        select[p] = 0;
    }
    for (int p = 0; p < kDrumParts; ++p)
    {
        drumEgTime[p] = 127;
        drumAmpEg[p] = 1;
        drumModType[p] = 0;
        drumModDest[p] = 0;
        drumModSpeed[p] = 0;
        drumModDepth[p] = 0;
        drumAccentEnabled[p] = true;
        drumModBpmSync[p] = false;
    }
    for (int e = 0; e < kEffects; ++e)
    {
        fxType[e] = 0;
        fxEdit1[e] = 0;
        fxEdit2[e] = 0;
    }
    chain12 = false;
    chain23 = false;
    selectedEffect = 0;

    midiClockMode = 0;
    midiDrumChannel = 10;
    // Channels count from 1 as well: the first synth part gets 1, the second 2.
    for (int s = 0; s < kSynthParts; ++s)
        midiSynthChannel[s] = s + 1;
    midiBendRange = 0;
    midiNoteEnabled = true;
    midiProgramEnabled = true;
    midiControlEnabled = true;
    midiExclusiveEnabled = false;

    exportTailSeconds = 2;
    drumAccentLevel = 64;
    synthAccentLevel = 64;
    drumAccentMotion = false;
    synthAccentMotion = false;

    arpRibbonPosition = 0.5f;
    arpSliderPosition = 0.5f;
    arpRibbonTouched = false;
    arpReverse = false;
    masterTune = 0;
    protect = false;
    globalMasterTune = 0;
    globalProtect = false;
    globalArpReverse = false;

    selectedPart = 0;
    page = 0;
    currentPattern = 0;
    patternLength = 16;
    bpm = 128;
    transpose = 0;
    metronomeMode = 0;
    songMode = false;
    // No knob target is negative, so with -1 here recordUiKnob queues no pattern motion until a
    // part is chosen.
    motionRecordPart = -1;

    tube = 0.0f;
    master = 0.8f;
    audioInputLevel = 1.0f;
    audioInThru = false;
}

void Status::reset()
{
    running = false;
    hostSynced = false;
    hostPlaying = false;
    clockStopped = false;
    recordArmed = false;
    recording = false;
    recordStartRequest = false;
    countInPending = false;
    playingStep = -1;
    songPosition = 0;
    autoBpmState = 0;
    autoBpmResult = 0;
    tempoLock = false;
    // recordQueueOverflow counts live notes and knob moves whose queue would not take them.
    midiOutDropped = 0;
    recordQueueOverflow = 0;
    sequencerOverflow = 0;
    nonFiniteOutput = 0;
}
} // namespace kiv::plugin
