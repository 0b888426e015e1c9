// Recording, step edit, step recording and motion edit through the panel model.
#include "PanelFixture.h"

namespace kiv::test
{
namespace
{
using PanelRecording = PanelFixture;

TEST_F(PanelRecording, RecThenPlayStartsRecordingOrACountIn)
{
    struct Case
    {
        int metronome;
        bool countIn;
    };
    // Metronome modes 2 and 3 ask for a count-in before recording; 0, 1 and 4 record at once.
    for (const auto& c :
         { Case { 0, false }, Case { 1, false }, Case { 2, true }, Case { 3, true }, Case { 4, false } })
    {
        // The row before may have left the transport running and recording, and either would
        // change what REC and PLAY do.
        key(Control::Stop);
        // No audio block runs in this loop, so a count-in request from an earlier row is cleared
        // by hand.
        processor.status.recordStartRequest = false;
        processor.settings.metronomeMode = c.metronome;
        key(Control::Rec);
        EXPECT_TRUE(processor.status.recordArmed.load());
        auto s = snap();
        EXPECT_EQ(s.lamp(Control::Rec), ui::LampBlink);
        EXPECT_TRUE(s.recording);
        EXPECT_TRUE(s.recordWaiting);
        key(Control::PlayPause);
        EXPECT_FALSE(processor.status.recordArmed.load());
        // The two outcomes exclude each other: a count-in leaves the transport stopped with a
        // request pending, while a direct start is already running and recording.
        EXPECT_EQ(processor.status.recordStartRequest.load(), c.countIn) << c.metronome;
        EXPECT_EQ(processor.status.recording.load(), ! c.countIn) << c.metronome;
        EXPECT_EQ(processor.status.running.load(), ! c.countIn) << c.metronome;
    }
    EXPECT_EQ(snap().lamp(Control::Rec), ui::LampLit);
    // The last row used mode 4, so recording is under way here. REC then ends the recording but
    // leaves the transport playing, which the next press depends on.
    key(Control::Rec);
    EXPECT_FALSE(processor.status.recording.load());
    EXPECT_TRUE(processor.status.running.load());
    key(Control::Rec); // transport running: recording starts at once
    EXPECT_TRUE(processor.status.recording.load());
    key(Control::Stop);
    EXPECT_FALSE(processor.status.recording.load());
    EXPECT_FALSE(processor.status.running.load());
    EXPECT_EQ(snap().lamp(Control::Rec), ui::LampOff);
}

TEST_F(PanelRecording, RecTwiceWhileStoppedDisarms)
{
    key(Control::Rec);
    key(Control::Rec);
    EXPECT_FALSE(processor.status.recordArmed.load());
    EXPECT_FALSE(snap().recording);
}

TEST_F(PanelRecording, DrumKeysWhileRecordingQueueLiveNotes)
{
    // Recording is set directly, without the transport, because the part keys look at this flag to
    // decide whether to play.
    processor.status.recording = true;
    key(Control::DrumPart, 2);
    juce::MidiBuffer played;
    rig.run(512, played);
    // Drum notes count up from 36, so part 2 sends 38 and part 3 would send 39. The channel
    // setting starts at one, while the status byte counts channels from zero.
    EXPECT_TRUE(hasMessage(played, 0x90 | (processor.settings.midiDrumChannel.load() - 1), 38));
    // SHIFT selects the part silently, so it can be changed while recording without entering a
    // note.
    keys({ down(Control::Shift), { Control::DrumPart, 3 }, up(Control::Shift) });
    juce::MidiBuffer quiet;
    rig.run(512, quiet);
    EXPECT_FALSE(hasMessage(quiet, 0x90 | (processor.settings.midiDrumChannel.load() - 1), 39));
    EXPECT_EQ(processor.settings.selectedPart.load(), 3);
    processor.status.recording = true; // the block may have ended it with the transport stopped

    // Nothing drains the live queue here: it fills, and the display says so.
    for (int i = 0; i < 200; ++i)
        key(Control::DrumPart, 0);
    EXPECT_GT(processor.status.recordQueueOverflow.load(), 0);
    EXPECT_EQ(snap().title, "REC QUEUE FULL");
}

TEST_F(PanelRecording, StepEditSetsNoteAndGateAtTheCursor)
{
    // In step edit a step key moves the cursor and does not toggle the step.
    keys({ { Control::SynthPart, 0 }, { Control::StepEdit }, { Control::StepKey, 5 } });
    EXPECT_EQ(model.cursor(), 5);
    model.setValue(Control::Value, 0, 1.0f);
    EXPECT_EQ(processor.stepCell(9, 5).note, 127);
    auto s = snap();
    EXPECT_EQ(s.title, "STEP EDIT");
    EXPECT_EQ(s.line1, "STEP NOTE");
    // The display counts steps from one, so cursor 5 reads as step 6.
    EXPECT_EQ(s.line2, "STEP 6: 127");
    key(Control::Down);
    model.setValue(Control::Value, 0, 0.0f);
    // The gate's range starts at 25 and not at zero, so the lowest dial position still gives a
    // gate, and it reads back as 0.
    EXPECT_EQ(processor.stepCell(9, 5).gate, 25);
    EXPECT_EQ(snap().line1, "STEP GATE");
    EXPECT_EQ(snap().line2, "STEP 6: 25");
    EXPECT_FLOAT_EQ(model.value(Control::Value, 0), 0.0f);
    // Going back to the note shows the dial at the top again, so setting the gate left the note of
    // 127 alone.
    key(Control::Up);
    EXPECT_FLOAT_EQ(model.value(Control::Value, 0), 1.0f);

    // Step edit is a synth part's; a drum part cannot enter it.
    key(Control::DrumPart, 0);
    EXPECT_FALSE(model.available(Control::StepEdit, 0));
}

TEST_F(PanelRecording, StepRecordingEntersNotesAroundTheCentreNote)
{
    keys({ { Control::SynthPart, 0 }, { Control::StepEdit }, { Control::Keyboard }, { Control::Rec } });
    ASSERT_TRUE(model.stepRecordingOn());
    EXPECT_TRUE(processor.status.recordArmed.load());
    // The notes in the table are worked out from a centre of 60, so the test stops here if the
    // part has another one.
    ASSERT_EQ(processor.arpCenterNote(9), 60);

    struct Case
    {
        int key;
        int step;
        int note;
    };
    // Key 8 plays the centre note and each key is a semitone: 15 gives 60 + 7 = 67 and 0 gives 60
    // - 8 = 52. Every entry also moves the cursor on, so the steps must stay in this order.
    for (const auto& c : { Case { 8, 0, 60 }, Case { 15, 1, 67 }, Case { 0, 2, 52 } })
    {
        key(Control::StepKey, c.key);
        const auto cell = processor.stepCell(9, c.step);
        EXPECT_EQ(cell.trigger, 1);
        EXPECT_EQ(cell.note, c.note);
        EXPECT_EQ(model.cursor(), c.step + 1);
    }
    key(Control::Mute); // no key held: a rest
    EXPECT_EQ(processor.stepCell(9, 3).trigger, 0);
    EXPECT_EQ(model.cursor(), 4);
    EXPECT_FALSE(snap().muteHeld);

    // A tie needs a note before it: on a fresh page there is none.
    keys({ down(Control::StepKey, 4), { Control::PageRight } });
    EXPECT_EQ(processor.settings.page.load(), 1);
    key(Control::Mute);
    EXPECT_EQ(snap().title, "NO TIE");
    // The held key entered a note at step 4 and moved the cursor to 5. The refused tie must not
    // move it further.
    EXPECT_EQ(model.cursor(), 5);
    keys({ up(Control::StepKey, 4) });

    key(Control::Rec);
    EXPECT_FALSE(model.stepRecordingOn());
    EXPECT_FALSE(processor.status.recordArmed.load());
}

TEST_F(PanelRecording, StepRecordingEndsAfterTheLastStep)
{
    // STEP KEY 14 comes before KEYBOARD, while step keys still place the cursor; afterwards they
    // would play notes.
    keys({ { Control::SynthPart, 0 },
           { Control::StepEdit },
           { Control::StepKey, 14 },
           { Control::Keyboard },
           { Control::Rec } });
    ASSERT_TRUE(model.stepRecordingOn());
    // The note goes to step 14 and the key stays down, because MUTE enters a tie while a key is
    // held and a rest otherwise.
    keys({ down(Control::StepKey, 8) });
    EXPECT_EQ(model.cursor(), 15);
    keys({ down(Control::Mute) }); // a tie over the last step
    EXPECT_EQ(processor.stepCell(9, 15).tie, 1);
    // The tie filled step 15, the last of the pattern, so recording stops by itself and the
    // processor is disarmed without another REC.
    EXPECT_FALSE(model.stepRecordingOn());
    EXPECT_FALSE(processor.status.recordArmed.load());
}

TEST_F(PanelRecording, MotionEditWritesTheLaneAtTheCursor)
{
    keys({ { Control::DrumPart, 1 }, { Control::Motion } });
    EXPECT_EQ(processor.settings.motionRecordPart.load(), 1);
    EXPECT_EQ(snap().lamp(Control::Motion), ui::LampLit);
    key(Control::StepKey, 3);
    // Motion values run from 0 to 127, so the middle of the dial rounds to 64.
    model.setValue(Control::Value, 0, 0.5f);
    EXPECT_EQ(processor.patternMotionValue(1, 37, 3), 64);
    auto s = snap();
    EXPECT_EQ(s.title, "MOTION EDIT");
    EXPECT_EQ(s.line1, "PART MOTION");
    EXPECT_EQ(s.line2, "STEP 4: 64");
    // A step without motion data holds -1, which the display shows as it is, while the dial rests
    // at 0 because it cannot go lower.
    key(Control::StepKey, 4);
    EXPECT_EQ(snap().line2, "STEP 5: -1");
    EXPECT_FLOAT_EQ(model.value(Control::Value, 0), 0.0f);

    key(Control::MotionSeq); // replaces part motion
    EXPECT_EQ(model.motionEditMode(), 2);
    EXPECT_EQ(processor.settings.motionRecordPart.load(), 16);
    // Down moves to another lane, and the cursor is still on step 4 from the part motion edit, so
    // the value lands there. Effect motion is stored under part number 16.
    key(Control::Down);
    model.setValue(Control::Value, 0, 1.0f);
    EXPECT_EQ(processor.patternMotionValue(16, 2, 4), 127);
    EXPECT_EQ(snap().line1, "FX MOTION");
    // A second press of the same key closes motion edit, and -1 shows that no part is recording
    // motion.
    key(Control::MotionSeq);
    EXPECT_EQ(processor.settings.motionRecordPart.load(), -1);
    EXPECT_EQ(snap().lamp(Control::MotionSeq), ui::LampOff);
}

TEST_F(PanelRecording, TempoLockQueueFullShowsTempoBusy)
{
    // No audio block runs during the loop, so the commands pile up. All 64 are accepted, and an
    // even number of toggles leaves the lock off.
    for (int i = 0; i < 64; ++i)
        key(Control::TempoLock);
    EXPECT_FALSE(processor.status.tempoLock.load()); // toggled 64 times
    EXPECT_EQ(snap().title, "PATTERN");
    // The next command finds the queue full. The lock must keep its old state, so that the panel
    // never shows a change the audio thread did not receive.
    key(Control::TempoLock);
    EXPECT_FALSE(processor.status.tempoLock.load());
    EXPECT_EQ(snap().title, "TEMPO BUSY");
    rig.run(256); // the audio thread takes the commands
    key(Control::TempoLock);
    EXPECT_TRUE(processor.status.tempoLock.load());
    EXPECT_EQ(snap().lamp(Control::TempoLock), ui::LampLit);
    EXPECT_EQ(snap().title, "PATTERN");
}
} // namespace
} // namespace kiv::test
