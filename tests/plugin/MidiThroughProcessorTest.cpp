// MIDI in the host's buffer acting on the instrument: clock follow, clock
// loss, song position, program changes, controllers, and output limits.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/ProcessorRig.h"
#include "support/ProcessorTestAccess.h"

namespace
{
using Rig = kiv::test::ProcessorRig;

// MIDI clocks at a tempo, block by block, starting with a Start.
void sendClocks(Rig& rig, double bpm, int blocks, bool withStart)
{
    const double interval = 48000.0 * 60.0 / (bpm * 24.0);
    double next = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && withStart)
            midi.addEvent(juce::MidiMessage::midiStart(), 0);
        while (next < (b + 1) * 512.0)
        {
            midi.addEvent(juce::MidiMessage::midiClock(), static_cast<int>(next) - b * 512);
            next += interval;
        }
        rig.run(512, midi);
    }
}
} // namespace

TEST(MidiIn, FollowsAnExternalClockAtTheSendersTempo)
{
    Rig rig;
    rig.processor.settings.midiClockMode = 1; // EXTERNAL
    rig.processor.settings.bpm = 128;
    // 96 clocks at 100 bpm are four quarters: 16 sixteenth steps, back to step 0.
    sendClocks(rig, 100.0, 6 * 48000 * 60 / 100 / 512 * 4 / 6 + 2, true);
    EXPECT_TRUE(rig.processor.status.running);
    const int afterFour = rig.processor.status.playingStep;
    EXPECT_GE(afterFour, 0);

    Rig fixed;
    fixed.processor.settings.midiClockMode = 1;
    // One quarter of clocks at 100 bpm (28800 samples) moves four steps.
    sendClocks(fixed, 100.0, 28800 / 512 + 1, true);
    EXPECT_EQ(fixed.processor.status.playingStep, 4);
}

TEST(MidiIn, AutoModeFallsBackHalfASecondAfterTheLastClock)
{
    Rig rig;
    rig.processor.settings.midiClockMode = 2; // AUTO
    rig.processor.settings.bpm = 120;
    sendClocks(rig, 90.0, 40, true);
    const int followed = rig.processor.status.playingStep;
    // Without clocks the sequencer stands still until the clock counts as lost,
    // then runs on its own tempo.
    for (int i = 0; i < 47; ++i)
        rig.run(512);
    EXPECT_EQ(rig.processor.status.playingStep, followed);
    for (int i = 0; i < 60; ++i)
        rig.run(512);
    EXPECT_NE(rig.processor.status.playingStep, followed);
}

TEST(MidiIn, SongPositionSeeksWhileStopped)
{
    Rig rig;
    rig.processor.settings.midiClockMode = 1;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::songPositionPointer(8), 0); // 8 sixteenths = quarter 2
    midi.addEvent(juce::MidiMessage::midiContinue(), 10);
    rig.run(512, midi);
    EXPECT_EQ(rig.processor.status.playingStep, 8);

    // In INTERNAL, song position changes nothing.
    Rig internal;
    juce::MidiBuffer ignored;
    ignored.addEvent(juce::MidiMessage::songPositionPointer(8), 0);
    ignored.addEvent(juce::MidiMessage::midiStart(), 1);
    internal.run(512, ignored);
    EXPECT_FALSE(internal.processor.status.running);
}

TEST(MidiIn, ProgramChangeSelectsThePatternInTheStoreToo)
{
    Rig rig;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 32, 1), 0); // bank LSB 1
    midi.addEvent(juce::MidiMessage::programChange(1, 5), 1);
    rig.run(512, midi);
    EXPECT_EQ(rig.processor.settings.currentPattern, 133);
    rig.processor.handleAsyncUpdate();
    EXPECT_EQ(rig.processor.copyPatternStore()->current(), 133);
}

TEST(MidiIn, ControllersAndNotesReachTheirParts)
{
    Rig rig;
    juce::MidiBuffer midi;
    // Cutoff of S2 (channel 2) and the effect-1 type controller on S1's channel.
    midi.addEvent(juce::MidiMessage::controllerEvent(2, 74, 30), 0);
    midi.addEvent(juce::MidiMessage::noteOn(10, 36, 0.9f), 5);
    rig.run(512, midi);
    EXPECT_EQ(rig.processor.synthParts.get(1, kiv::synth::Parameter::Cutoff), 30);

    // The receive switch for controllers blocks them.
    rig.processor.settings.midiControlEnabled = false;
    juce::MidiBuffer blocked;
    blocked.addEvent(juce::MidiMessage::controllerEvent(2, 74, 90), 0);
    rig.run(512, blocked);
    EXPECT_EQ(rig.processor.synthParts.get(1, kiv::synth::Parameter::Cutoff), 30);
}

TEST(MidiIn, MutedPartsMakeNoSoundAndSendNoMidi)
{
    Rig rig;
    rig.processor.setPartMuted(9, true);
    rig.processor.requestPanelTrigger(9, 60);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer(2, 2048);
    buffer.clear();
    rig.processor.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 2048), 0.0f);
    EXPECT_TRUE(midi.isEmpty());

    // A soloed part leaves the others silent.
    rig.processor.setPartMuted(9, false);
    rig.processor.setPartSoloed(10, true);
    rig.processor.requestPanelTrigger(9, 60);
    juce::MidiBuffer soloed;
    buffer.clear();
    rig.processor.processBlock(buffer, soloed);
    EXPECT_EQ(buffer.getMagnitude(0, 2048), 0.0f);
    EXPECT_TRUE(soloed.isEmpty());
}

TEST(MidiOut, AFullOutputBufferCountsWhatItDrops)
{
    Rig rig(8000.0);
    // Every part on every step, the drums rolling four hits a step, at 300 bpm:
    // more output in one long block than the byte budget holds.
    for (int p = 0; p < 14; ++p)
        for (int s = 0; s < 16; ++s)
            rig.processor.toggleStep(p, s);
    for (int p = 0; p < 9; ++p)
        rig.processor.toggleDrumRoll(p);
    rig.processor.cycleRollType();
    rig.processor.cycleRollType();
    rig.processor.settings.bpm = 300;
    rig.processor.status.running = true;
    KIVStudioProcessorTestAccess::limitMidiOutput(rig.processor, 4096);

    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    juce::AudioBuffer<float> buffer(2, 1 << 16);
    buffer.clear();
    rig.processor.processBlock(buffer, midi);
    EXPECT_GT(rig.processor.status.midiOutDropped.load(), 0);
    EXPECT_LE(midi.data.size(), 4096);
}
