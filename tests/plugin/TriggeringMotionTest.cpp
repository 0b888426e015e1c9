// Playing parts and replaying motion: engine rates, synth edits with their
// mixer side effects, motion values and glides, and S1's line in the groove.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/ProcessorTestAccess.h"

using Access = KIVStudioProcessorTestAccess;

TEST(Lifecycle, LowRatesAreLimitedOnlyWhereTheyMustBe)
{
    KIVStudioProcessor p;
    p.prepareToPlay(4000.0, 64);
    EXPECT_EQ(Access::synthVoiceRate(p, 0), 8000.0);
    EXPECT_EQ(Access::metronomeRate(p), 8000.0);
    EXPECT_EQ(Access::tempoScannerRate(p), 8000.0);
    EXPECT_EQ(Access::drumEngineRate(p), 4000.0);
    EXPECT_EQ(Access::routerRate(p), 4000.0);
}

TEST(Triggering, SynthEditsAreClampedAndMoveTheMixer)
{
    KIVStudioProcessor p;
    using P = kiv::synth::Parameter;
    p.setSynthParameter(9, static_cast<int>(P::Pan), 63);
    EXPECT_FLOAT_EQ(p.settings.pan[9], 1.0f);
    p.setSynthParameter(10, static_cast<int>(P::Level), 500);
    EXPECT_EQ(p.synthParts.get(1, P::Level), 127);
    EXPECT_FLOAT_EQ(p.settings.level[10], 1.0f);

    // Mode 2 narrows edit 2; other parts and parameter numbers are refused.
    p.setSynthParameter(9, static_cast<int>(P::Mode), 2);
    p.setSynthParameter(9, static_cast<int>(P::Edit2), -40);
    EXPECT_EQ(p.synthParts.get(0, P::Edit2), -3);
    const int before = p.synthParts.get(0, P::Cutoff);
    p.setSynthParameter(8, static_cast<int>(P::Cutoff), 3);
    p.setSynthParameter(14, static_cast<int>(P::Cutoff), 3);
    p.setSynthParameter(9, 21, 3);
    EXPECT_EQ(p.synthParts.get(0, P::Cutoff), before);
    EXPECT_EQ(p.synthParts.get(0, P::Level), 91); // the mixer's 0.72
}

TEST(Motion, ValuesGlideAndANewValueStopsTheGlide)
{
    KIVStudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    kiv::seq::Event e;
    e.type = kiv::seq::EventType::Motion;
    e.part = 16; // effect 1
    e.parameter = 1;
    e.value = 0;
    e.motionMode = 1;
    e.nextValue = 100;
    e.glideSamples = 1000;
    Access::applyMotion(p, e);
    EXPECT_EQ(p.settings.fxEdit1[0], 0);
    Access::advanceRamps(p, 500);
    EXPECT_NEAR(p.settings.fxEdit1[0].load(), 50, 1);

    // A new value for the same pair wins and the glide ends.
    e.value = 7;
    e.motionMode = 2;
    Access::applyMotion(p, e);
    EXPECT_EQ(Access::activeMotionRamps(p), 0);
    Access::advanceRamps(p, 500);
    EXPECT_EQ(p.settings.fxEdit1[0], 7);

    // A negative value means "nothing recorded here".
    e.value = -1;
    Access::applyMotion(p, e);
    EXPECT_EQ(p.settings.fxEdit1[0], 7);

    // Pairs that cannot glide jump and stay.
    e.part = 16;
    e.parameter = 0; // effect type
    e.value = 3;
    e.motionMode = 1;
    e.nextValue = 9;
    Access::applyMotion(p, e);
    EXPECT_EQ(p.settings.fxType[0], 3);
    EXPECT_EQ(Access::activeMotionRamps(p), 0);
}

TEST(Triggering, TheGroovesSynthLinePlaysOnItsSteps)
{
    KIVStudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    p.settings.bpm = 120; // 6000 samples a sixteenth
    p.setPartSoloed(9, true);
    p.status.running = true;
    juce::AudioBuffer<float> out(2, 6000 * 16);
    out.clear();
    juce::MidiBuffer midi;
    p.processBlock(out, midi);
    // S1 plays steps 1, 4, 8 and 11 (counted from 1); its note is released
    // after three quarters of a step, so each step with a note starts loud.
    for (int step : { 0, 3, 7, 10 })
        EXPECT_GT(out.getMagnitude(0, step * 6000, 1000), 0.01f) << step;
    for (int step : { 2, 5, 9, 13 })
        EXPECT_LT(out.getMagnitude(0, step * 6000 + 3000, 1000), 1e-4f) << step;
}
