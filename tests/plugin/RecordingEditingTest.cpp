// Recording into the current pattern and editing it, as the panel and MIDI do.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/ProcessorTestAccess.h"

#include <utility>

namespace
{
// A processor at 48 kHz with transport and recording on. Recording takes two stages:
// `processBlock` captures the notes, then `handleAsyncUpdate` writes them into the pattern. The
// tests call the second stage themselves, so the result doesn't depend on a message loop, and they
// must do so before reading a step.
struct Recorder
{
    Recorder()
    {
        p.prepareToPlay(48000.0, 512);
        p.status.running = true;
        p.status.recording = true;
    }

    // The MIDI buffer goes in by reference because `processBlock` may change it. Keep `samples`
    // within the 512 that were prepared.
    void run(int samples, juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer(2, samples);
        buffer.clear();
        p.processBlock(buffer, midi);
    }

    void run(int samples)
    {
        juce::MidiBuffer midi;
        run(samples, midi);
    }

    // Reads the working copy, where recordings land, not the stored pattern. Each call takes a
    // fresh copy of the store and returns the step by value, as that copy is gone when the call
    // ends. `s` counts from 0.
    kiv::seq::Step step(int part, int s) { return p.copyPatternStore()->editPattern(0).steps[part][s]; }

    KIVStudioProcessor p;
};

// 48000 * 60 / 128 = 22500, which makes a sixteenth step 5625 samples.
constexpr int kQuarter = 22500; // samples of a quarter at 128 bpm and 48 kHz
} // namespace

TEST(Recording, HeldSynthNotesAreWrittenWithTheirMeasuredLength)
{
    struct Case
    {
        int heldSamples;
        int gate;
    };
    // 1.5 quarters of sixteenths are 6 steps; a single sample is clamped to a quarter step.
    for (const Case c : { Case { kQuarter * 3 / 2, 600 }, Case { 1, 25 } })
    {
        // A new recorder per case starts the transport at the beginning again, so both notes fall
        // on step 0.
        Recorder r;
        // Note-on at sample 0, note-off heldSamples later, each in the block that holds it.
        for (int start = 0; start <= c.heldSamples; start += 512)
        {
            juce::MidiBuffer midi;
            if (start == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 67, 0.8f), 0); // S1's channel
            // The offset is relative to the block. For 33750 held samples the note-off falls in
            // the block starting at 33280, at offset 470; for one held sample it shares the first
            // block with the note-on.
            if (c.heldSamples >= start && c.heldSamples < start + 512)
                midi.addEvent(juce::MidiMessage::noteOff(1, 67), c.heldSamples - start);
            r.run(512, midi);
        }
        r.p.handleAsyncUpdate();

        const auto s = r.step(9, 0);
        EXPECT_EQ(s.trigger, 1) << c.heldSamples;
        EXPECT_EQ(s.note, 67);
        // 33750 / 5625 is 6 steps, hence 600. One sample would be about 0.02 of a hundredth, so
        // the lower limit of 25 applies.
        EXPECT_EQ(s.gate, c.gate) << c.heldSamples;
    }
}

TEST(Recording, DrumHitsWriteOnlyTheirStepAndNoteOffsNothing)
{
    Recorder r;
    // The 4th drum part (note 41 on the drum channel) lands on the nearest step.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 41, 0.8f), 10);
    midi.addEvent(juce::MidiMessage::noteOff(10, 41), 400);
    r.run(512, midi);
    r.p.handleAsyncUpdate();
    const auto s = r.step(3, 0);
    EXPECT_EQ(s.trigger, 1);
    // Still the default gate. Had the 390 samples between on and off been measured, the result
    // would have been the minimum of 25.
    EXPECT_EQ(s.gate, 75);
    for (int step = 1; step < 16; ++step)
        EXPECT_EQ(r.step(3, step).trigger, 0) << step;
}

TEST(Recording, NoteOffWithoutAHeldNoteChangesNothing)
{
    Recorder r;
    // `auto` makes a real copy of the pattern here, so it outlives the temporary store and later
    // edits can't reach it.
    const auto before = r.p.copyPatternStore()->editPattern(0);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOff(1, 70), 0);
    midi.addEvent(juce::MidiMessage::allNotesOff(1), 4);
    r.run(512, midi);
    r.p.handleAsyncUpdate();
    EXPECT_EQ(r.p.copyPatternStore()->editPattern(0), before);
}

TEST(Recording, LiveNotesNeedRecordingAndCountWhenTheQueueIsFull)
{
    Recorder r;
    r.p.status.recording = false;
    EXPECT_FALSE(r.p.queueLivePatternNote(3, 60));
    EXPECT_FALSE(r.p.queueLivePatternNote(14, 60));

    r.p.status.recording = true;
    // 128 is just above the MIDI note range of 0 to 127.
    EXPECT_FALSE(r.p.queueLivePatternNote(3, 128));
    // No block runs inside this loop, so nothing drains the queue and the 128 notes fill it
    // exactly.
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(r.p.queueLivePatternNote(3, 60));
    EXPECT_FALSE(r.p.queueLivePatternNote(3, 60));
    // Only the note refused by the full queue is counted. The refusals above, for recording being
    // off or a bad note, leave the counter alone.
    EXPECT_EQ(r.p.status.recordQueueOverflow, 1);

    r.run(64);
    r.p.handleAsyncUpdate();
    EXPECT_EQ(r.step(3, 0).trigger, 1);
}

TEST(Recording, NotesForAPatternThatIsNoLongerSelectedAreDropped)
{
    Recorder r;
    ASSERT_TRUE(r.p.queueLivePatternNote(4, 60));
    // Captures the note while pattern 0 is still selected; the switch then comes before the write
    // stage.
    r.run(64);
    ASSERT_TRUE(r.p.selectPattern(1));
    r.p.handleAsyncUpdate();
    // The note must reach neither the newly selected pattern nor the one it was played for.
    EXPECT_EQ(r.p.copyPatternStore()->editPattern(1).steps[4][0].trigger, 0);
    EXPECT_EQ(r.p.copyPatternStore()->storedPattern(0).steps[4][0].trigger, 0);
}

TEST(Recording, KnobMovesBecomeMotionOfTheRecordedPart)
{
    Recorder r;
    r.p.settings.motionRecordPart = 10;
    r.p.recordUiKnob(10, 5, 99.4f); // S2 cutoff
    r.p.recordUiKnob(11, 5, 10.0f); // another part: ignored
    r.run(64);
    r.p.handleAsyncUpdate();
    // Motion values are whole numbers, so 99.4 is stored as 99. -1 below means nothing was
    // recorded.
    EXPECT_EQ(r.p.patternMotionValue(10, 5, 0), 99);
    EXPECT_EQ(r.p.patternMotionValue(11, 5, 0), -1);

    // Effect edits arrive with their panel codes.
    r.p.settings.motionRecordPart = 17;
    // The call names no part (-1), only the panel code; 1028 is read back as parameter 2 of part
    // 17.
    r.p.recordUiKnob(-1, 1028, 40.0f);
    r.run(64);
    r.p.handleAsyncUpdate();
    EXPECT_EQ(r.p.patternMotionValue(17, 2, 0), 40);
}

TEST(Editing, StepsTogglesAndReads)
{
    KIVStudioProcessor p;
    // Step 2 of part 4 is empty in the default groove, so the first toggle switches it on. Each
    // toggle has to change the pattern and `stepGrid` together.
    p.toggleStep(4, 2);
    EXPECT_EQ(p.stepEnabled(4, 2), 1);
    EXPECT_TRUE(p.stepGrid[4][2].load());
    p.toggleStep(4, 2);
    EXPECT_EQ(p.stepEnabled(4, 2), 0);
    EXPECT_FALSE(p.stepGrid[4][2].load());

    EXPECT_TRUE(p.setStepNote(9, 0, 72));
    EXPECT_FALSE(p.setStepNote(3, 0, 72)); // drum parts keep their note
    EXPECT_TRUE(p.setStepGate(9, 0, 150));
    // 20 is refused, not raised to the minimum as a short recorded note would be, so the gate
    // below is still 150.
    EXPECT_FALSE(p.setStepGate(9, 0, 20));
    const auto cell = p.stepCell(9, 0);
    EXPECT_EQ(cell.note, 72);
    EXPECT_EQ(cell.gate, 150);
    // Reads out of range are harmless: a part past the last gives a default step, and step 128,
    // one past the longest pattern, reads as off.
    EXPECT_EQ(p.stepCell(16, 0), kiv::seq::Step {});
    EXPECT_EQ(p.stepEnabled(0, 128), 0);

    EXPECT_TRUE(p.recordStepEntry(10, 3, 64));
    EXPECT_TRUE(p.stepGrid[10][3].load());
    EXPECT_FALSE(p.recordStepEntry(2, 3, 64));
    EXPECT_TRUE(p.recordStepRestOrTie(10, 4, true));
    // A tie sets no note of its own but lengthens the step before it by one whole step: 75 + 100 =
    // 175.
    EXPECT_EQ(p.stepCell(10, 3).gate, 175);
    // With `false` the same call enters a rest, which clears the trigger just entered.
    EXPECT_TRUE(p.recordStepRestOrTie(10, 3, false));
    EXPECT_EQ(p.stepEnabled(10, 3), 0);
}

// The audio thread's copy after an edit holds a new working copy of the edited
// pattern only; every other pattern is the very object published before.
TEST(Editing, AnEditPublishesOnlyTheEditedPatternAnew)
{
    KIVStudioProcessor p;
    const auto earlier = p.copyPatternStore(); // keeps the earlier patterns alive
    p.toggleStep(4, 2);
    const auto& published = KIVStudioProcessorTestAccess::publishedStore(p);
    EXPECT_EQ(published.editPattern(0).steps[4][2].trigger, 1);
    EXPECT_EQ(earlier->editPattern(0).steps[4][2].trigger, 0);
    // Addresses are compared, not contents. This is only meaningful while `earlier` is alive,
    // since a freed pattern's address could be used again.
    EXPECT_NE(&published.editPattern(0), &std::as_const(*earlier).editPattern(0));
    // The stored pattern stays shared because a toggle changes only the working copy;
    // `writePattern` is what stores it.
    EXPECT_EQ(&published.storedPattern(0), &earlier->storedPattern(0));
    for (int n = 1; n < kiv::seq::kPatterns; ++n)
    {
        ASSERT_EQ(&published.editPattern(n), &std::as_const(*earlier).editPattern(n)) << n;
        ASSERT_EQ(&published.storedPattern(n), &earlier->storedPattern(n)) << n;
    }
}

TEST(Editing, PatternSettings)
{
    KIVStudioProcessor p;
    struct Case
    {
        int steps;
        int length;
    };
    // Lengths come in bars of 16 steps: 40 goes up to 48, zero and negative values give one bar,
    // and 500 stops at 128.
    for (const Case c : { Case { 40, 48 }, Case { 0, 16 }, Case { -3, 16 }, Case { 16, 16 }, Case { 500, 128 } })
    {
        p.setPatternLength(c.steps);
        EXPECT_EQ(p.settings.patternLength, c.length) << c.steps;
    }

    EXPECT_EQ(p.currentRollType(), 2);
    p.cycleRollType();
    p.cycleRollType();
    EXPECT_EQ(p.currentRollType(), 4);
    // Two calls went from 2 to 4; the third wraps back to 2.
    p.cycleRollType();
    EXPECT_EQ(p.currentRollType(), 2);

    p.toggleDrumRoll(3);
    EXPECT_TRUE(p.drumRollEnabled(3));
    p.toggleDrumRoll(9); // not a drum part
    EXPECT_FALSE(p.drumRollEnabled(9));

    EXPECT_TRUE(p.setArpScale(12));
    EXPECT_EQ(p.arpScale(), 12);
    EXPECT_FALSE(p.setArpScale(31));
    EXPECT_EQ(p.arpCenterNote(9), 60);
    EXPECT_EQ(p.arpCenterNote(3), 60);

    EXPECT_TRUE(p.setPatternTempo(97));
    EXPECT_FALSE(p.setPatternTempo(301));
    // The refused 301 leaves the tempo set just before it in place.
    EXPECT_EQ(p.copyPatternStore()->editPattern(0).tempo, 97.0);
}

TEST(Editing, WriteAndSelectKeepOrDropEdits)
{
    KIVStudioProcessor p;
    // Selecting another pattern and coming back reloads the stored version, so this unwritten
    // toggle is lost.
    p.toggleStep(5, 0);
    ASSERT_TRUE(p.selectPattern(2));
    ASSERT_TRUE(p.selectPattern(0));
    EXPECT_EQ(p.stepEnabled(5, 0), 0); // not written: dropped

    p.toggleStep(5, 0);
    p.setPartMuted(1, true);
    p.settings.protect = true;
    // Protection blocks only the write. The edits stay in the working copy, which is why the later
    // `writePattern` can still store them.
    EXPECT_FALSE(p.writePattern());
    EXPECT_EQ(p.copyPatternStore()->storedPattern(0).steps[5][0].trigger, 0);

    p.settings.protect = false;
    EXPECT_TRUE(p.writePattern());
    // Changed after the write, so reselecting the pattern must bring back the stored mute.
    p.setPartMuted(1, false);
    ASSERT_TRUE(p.selectPattern(2));
    ASSERT_TRUE(p.selectPattern(0));
    EXPECT_EQ(p.stepEnabled(5, 0), 1);
    EXPECT_TRUE(p.settings.mute[1].load()); // the pattern's mutes come back with it

    EXPECT_FALSE(p.selectPattern(256));
    EXPECT_EQ(p.settings.currentPattern, 0);

    EXPECT_TRUE(p.assignPatternSet(1, 4, 9));
    EXPECT_TRUE(p.selectPatternSet(1, 4));
    EXPECT_EQ(p.settings.currentPattern, 9);
    EXPECT_FALSE(p.selectPatternSet(8, 0));
}

TEST(Recording, ANoteOffAfterRecordingStoppedKeepsTheNoteOnsGate)
{
    Recorder r;
    juce::MidiBuffer on;
    on.addEvent(juce::MidiMessage::noteOn(1, 65, 0.8f), 0);
    r.run(512, on);
    r.p.status.recording = false;
    // Without the recording check the gate would change: the note-off comes 10752 samples after
    // the note-on, about 1.91 steps, which would have been written as 191.
    for (int i = 0; i < 20; ++i)
        r.run(512);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, 65), 0);
    r.run(512, off);
    r.p.handleAsyncUpdate();
    const auto s = r.step(9, 0);
    EXPECT_EQ(s.trigger, 1);
    EXPECT_EQ(s.gate, 75);
}

namespace
{
// A play head that reports whatever `info` holds. It doesn't advance by itself, so every block
// sees the same position.
struct LoopingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};
} // namespace

TEST(Recording, NotesCapturedPastTheHostLoopEndLandInsideTheLoop)
{
    Recorder r;
    LoopingHead head;
    head.info.setIsPlaying(true);
    head.info.setBpm(120.0);
    head.info.setIsLooping(true);
    // Loop points are in quarters, so this loop is one quarter or four steps long.
    head.info.setLoopPoints(juce::AudioPlayHead::LoopPoints { 0.0, 1.0 });
    // A host position past the loop end folds back into the loop: quarter
    // 1.25 is recorded at quarter 0.25, the second sixteenth, not the sixth.
    head.info.setPpqPosition(1.25);
    r.p.setPlayHead(&head);
    ASSERT_TRUE(r.p.queueLivePatternNote(4, 60));
    r.run(512);
    r.p.handleAsyncUpdate();
    EXPECT_EQ(r.step(4, 1).trigger, 1);
    // Step index 5 is where quarter 1.25 would land without folding: 1.25 * 4 = 5.
    EXPECT_EQ(r.step(4, 5).trigger, 0);
}
