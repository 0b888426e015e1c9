// Pattern mode, part edit and the part section, played through the panel model.
#include "PanelFixture.h"

namespace kiv::test
{
namespace
{
using PanelPatternKeys = PanelFixture;

TEST_F(PanelPatternKeys, StepKeysToggleTheSelectedDrumPartsSteps)
{
    // The default groove would otherwise leave steps set, and a toggle on those would clear them.
    clearPattern();
    keys({ { Control::DrumPart, 3 } });
    EXPECT_EQ(processor.settings.selectedPart.load(), 3);
    // Clicks steps 0, 3, 6, 9, 12 and 15. The loop below then checks all sixteen, in the pattern
    // and on the display, so a key that touched a neighbour's step would show up.
    for (int i = 0; i < 16; i += 3)
        key(Control::StepKey, i);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(processor.stepEnabled(3, i) != 0, i % 3 == 0) << i;
        EXPECT_EQ(snap().steps[static_cast<std::size_t>(i)], i % 3 == 0) << i;
    }
    // Step 3 is on from the loop above, so a second click has to clear it.
    key(Control::StepKey, 3);
    EXPECT_EQ(processor.stepEnabled(3, 3), 0);
}

TEST_F(PanelPatternKeys, ToggledStepPlaysOnItsSample)
{
    // Any groove step left in the pattern could sound before the one under test and be taken for
    // its onset.
    clearPattern();
    processor.settings.bpm = 120;
    keys({ { Control::DrumPart, 0 }, { Control::StepKey, 4 }, { Control::PlayPause } });
    ASSERT_TRUE(processor.status.running.load());
    // Step 5 of 16th notes at 120 BPM starts at 4 x 0.125 s = 0.5 s.
    const int rate = static_cast<int>(rig.sampleRate);
    // One second of audio is twice the time to the step, so the onset falls well inside the
    // buffer.
    const auto audio = rig.run(rate);
    // Stays at -1 if nothing sounds, which fails the lower bound below, so silence cannot pass as
    // a late start.
    int onset = -1;
    for (int n = 0; n < audio.getNumSamples() && onset < 0; ++n)
        if (std::abs(audio.getSample(0, n)) > 1.0e-4f)
            onset = n;
    // Silent up to the step; the voice's first non-zero sample follows at once.
    EXPECT_GE(onset, rate / 2);
    EXPECT_LE(onset, rate / 2 + 2);
}

TEST_F(PanelPatternKeys, ModeKeysChooseTheModeShown)
{
    struct Case
    {
        std::initializer_list<Key> sequence;
        int mode;
        const char* title;
    };
    // Step edit rows choose a synth part first, since a drum part cannot enter that mode. Pressing
    // STEP EDIT a second time goes back to pattern mode, and a mode key pressed from another mode
    // replaces it.
    const Case cases[] = {
        { {}, ui::ModePattern, "PATTERN" },
        { { { Control::PartEdit } }, ui::ModePartEdit, "PART EDIT" },
        { { { Control::PartEdit }, { Control::Pattern } }, ui::ModePattern, "PATTERN" },
        { { { Control::SynthPart, 0 }, { Control::StepEdit } }, ui::ModeStepEdit, "STEP EDIT" },
        { { { Control::SynthPart, 0 }, { Control::StepEdit }, { Control::StepEdit } }, ui::ModePattern, "PATTERN" },
        { { { Control::Song } }, ui::ModeSong, "SONG" },
        { { { Control::Global } }, ui::ModeGlobal, "GLOBAL" },
        { { { Control::Midi } }, ui::ModeMidi, "MIDI" },
        { { { Control::Global }, { Control::Midi } }, ui::ModeMidi, "MIDI" },
        { { { Control::Song }, { Control::PartEdit } }, ui::ModePartEdit, "PART EDIT" },
    };
    for (const auto& c : cases)
    {
        PanelModel fresh { processor };
        // The model is new for each row but the processor is not, so song mode left on by an
        // earlier row is switched off here.
        processor.settings.songMode = false;
        for (const auto& k : c.sequence)
            fresh.press(k.control, k.index, true);
        const auto s = fresh.snapshot();
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.title, c.title);
    }
}

TEST_F(PanelPatternKeys, DisplayStartsWithThePatternNumber)
{
    EXPECT_EQ(snap().line1, "A.01 TEMPO");
    EXPECT_EQ(snap().line2, juce::String(processor.settings.bpm.load()) + " BPM");
    // Banks hold 64 patterns and the display counts from one. Index 64 is therefore the first of
    // bank B, and 255 = 3 x 64 + 63 is the last of bank D.
    processor.settings.currentPattern = 64;
    EXPECT_EQ(snap().line1, "B.01 TEMPO");
    processor.settings.currentPattern = 255;
    EXPECT_TRUE(snap().line1.startsWith("D.64"));
}

TEST_F(PanelPatternKeys, ShiftWithPageKeysSelectsPatterns)
{
    // With SHIFT held the page keys step through patterns, 0 to 2 here, and the page itself must
    // not move.
    keys({ down(Control::Shift), { Control::PageRight }, { Control::PageRight }, up(Control::Shift) });
    EXPECT_EQ(processor.settings.currentPattern.load(), 2);
    EXPECT_EQ(processor.settings.page.load(), 0);
    // Three steps left from pattern 2 would pass zero; the last one has to stop there and not wrap
    // to the top bank.
    keys({ down(Control::Shift),
           { Control::PageLeft },
           { Control::PageLeft },
           { Control::PageLeft },
           up(Control::Shift) });
    EXPECT_EQ(processor.settings.currentPattern.load(), 0);
    EXPECT_FALSE(snap().shift);
}

TEST_F(PanelPatternKeys, PageRightExtendsAShortPattern)
{
    // The rest depends on a pattern of exactly one page, 16 steps, so that page 1 does not exist
    // yet.
    ASSERT_EQ(processor.settings.patternLength.load(), 16);
    key(Control::PageRight);
    EXPECT_EQ(processor.settings.page.load(), 1);
    EXPECT_EQ(processor.settings.patternLength.load(), 32);
    // Page 1 exists by now, so going back and forth must not add another 16 steps; the length
    // stays 32.
    key(Control::PageLeft);
    key(Control::PageRight);
    EXPECT_EQ(processor.settings.patternLength.load(), 32);
}

TEST_F(PanelPatternKeys, DialSetsTempoAndLengthOfThePattern)
{
    // Tempo runs from 20 to 300, so the middle of the dial is 20 + 140 = 160. It has to reach both
    // the live setting and the stored pattern.
    model.setValue(Control::Value, 0, 0.5f);
    EXPECT_EQ(processor.settings.bpm.load(), 160);
    EXPECT_DOUBLE_EQ(processor.copyPatternStore()->editPattern(0).tempo, 160.0);
    key(Control::Down);
    // The dial offers 1 to 8 bars in seven intervals, so 3/7 is 1 + 3 = 4 bars. The setting counts
    // steps, 4 x 16 = 64, while the stored pattern counts bars.
    model.setValue(Control::Value, 0, 3.0f / 7.0f);
    EXPECT_EQ(processor.settings.patternLength.load(), 64);
    EXPECT_EQ(processor.copyPatternStore()->editPattern(0).length, 4);
    EXPECT_EQ(snap().line2, "4 BARS");
}

TEST_F(PanelPatternKeys, TapTempoSetsThePatternTempo)
{
    auto now = std::chrono::steady_clock::time_point {};
    // The clock reads the local variable by reference, so adding to it moves the model's time
    // without any real waiting.
    model.prototype().setClock([&] { return now; });
    key(Control::Tap);
    // Two taps 400 ms apart give 60000 / 400 = 150 BPM.
    now += std::chrono::milliseconds(400);
    key(Control::Tap);
    EXPECT_EQ(processor.settings.bpm.load(), 150);
    EXPECT_DOUBLE_EQ(processor.copyPatternStore()->editPattern(0).tempo, 150.0);
}

TEST_F(PanelPatternKeys, MuteAndSoloHeldActOnPartKeys)
{
    // Part 1 is selected so that the checks can tell a part key used for muting from one that
    // selects: the selection must still be 1 afterwards.
    processor.settings.selectedPart = 1;
    keys({ down(Control::Mute), { Control::DrumPart, 4 }, up(Control::Mute) });
    EXPECT_TRUE(processor.settings.mute[4].load());
    EXPECT_EQ(processor.settings.selectedPart.load(), 1);
    EXPECT_EQ(snap().lamp(Control::Mute), ui::LampLit);
    EXPECT_TRUE(snap().muted[4]);
    // MUTE is left down here and released two statements later. The lamp blinks while the key is
    // held and is lit steadily when it is up and a part is muted.
    keys({ down(Control::Mute) });
    EXPECT_EQ(snap().lamp(Control::Mute), ui::LampBlink);
    EXPECT_TRUE(snap().muteHeld);
    // The same part key under MUTE works as a toggle, so a second press unmutes part 4.
    keys({ { Control::DrumPart, 4 }, up(Control::Mute) });
    EXPECT_FALSE(processor.settings.mute[4].load());

    // Synth part keys count from part 9, so key 2 solos part 11.
    keys({ down(Control::Solo), { Control::SynthPart, 2 }, up(Control::Solo) });
    EXPECT_TRUE(processor.settings.solo[11].load());
    EXPECT_TRUE(snap().soloed[11]);
    EXPECT_EQ(snap().lamp(Control::Solo), ui::LampLit);
    EXPECT_EQ(processor.settings.selectedPart.load(), 1);
}

TEST_F(PanelPatternKeys, SoloHeldTransposes)
{
    struct Case
    {
        std::initializer_list<Key> sequence;
        int transpose;
    };
    // A step key sets the transposition to its index minus 3, so key 0 gives -3 and key 15 gives
    // 12. Page keys move it in larger steps, and three presses reach the limit of 24 either way.
    const Case cases[] = {
        { { { Control::StepKey, 0 } }, -3 },
        { { { Control::StepKey, 15 } }, 12 },
        { { { Control::PageLeft }, { Control::PageLeft }, { Control::PageLeft } }, -24 },
        { { { Control::PageRight }, { Control::PageRight }, { Control::PageRight } }, 24 },
    };
    for (const auto& c : cases)
    {
        // The page key rows add to the current value, so each row has to start from zero.
        processor.settings.transpose = 0;
        // SOLO stays down while the display is read and is released at the end of the row.
        model.press(Control::Solo, 0, true);
        for (const auto& k : c.sequence)
            model.press(k.control, k.index, true);
        EXPECT_EQ(processor.settings.transpose.load(), c.transpose);
        EXPECT_EQ(snap().line1, "TRANSPOSE");
        EXPECT_EQ(snap().line2, juce::String(c.transpose));
        model.press(Control::Solo, 0, false);
    }
    // The page keys were used for transposing, so the pattern page must not have moved.
    EXPECT_EQ(processor.settings.page.load(), 0);
    // While SOLO is held the dial covers -24 to 24, and its lowest position gives -24. In pattern
    // mode without SOLO the same dial would set the tempo.
    model.press(Control::Solo, 0, true);
    model.setValue(Control::Value, 0, 0.0f);
    EXPECT_EQ(processor.settings.transpose.load(), -24);
    EXPECT_FLOAT_EQ(model.value(Control::Value, 0), 0.0f);
}

TEST_F(PanelPatternKeys, PatternSetsSelectAndAssign)
{
    // PATTERN SET stays down from here until the end of the last key sequence, so the display and
    // step keys keep their pattern set meaning throughout.
    keys({ down(Control::PatternSet), { Control::PageRight } });
    EXPECT_EQ(snap().line1, "PATTERN SET 2");
    EXPECT_EQ(snap().line2, "STEP: SELECT");
    EXPECT_EQ(snap().lamp(Control::PatternSet), ui::LampLit);
    keys({ down(Control::Shift) });
    EXPECT_EQ(snap().line2, "SHIFT: ASSIGN");
    // Pattern 5 is made current so that SHIFT with step key 3 stores it in that slot. Pattern 0 is
    // then selected, so that arriving at 5 again can come from nothing but the slot.
    processor.selectPattern(5);
    keys({ { Control::StepKey, 3 }, up(Control::Shift) });
    processor.selectPattern(0);
    keys({ { Control::StepKey, 3 }, up(Control::PatternSet) });
    EXPECT_EQ(processor.settings.currentPattern.load(), 5);
    EXPECT_EQ(processor.settings.page.load(), 0);
}

TEST_F(PanelPatternKeys, AccentSelectionEditsAccentLevelAndSteps)
{
    clearPattern();
    processor.settings.selectedPart = 2;
    // Remembers the cutoff of the first synth part, to show later that the knob did not reach it
    // by mistake.
    const int cutoff = synthValue(9, synth::Parameter::Cutoff);
    key(Control::DrumAccent);
    // With an accent selected, LEVEL sets the accent's own level, and the full turn gives 127.
    model.setValue(Control::Level, 0, 1.0f);
    EXPECT_EQ(processor.settings.drumAccentLevel.load(), 127);
    key(Control::StepKey, 2);
    // Accents have a step track of their own, number 14 for the drums. The selected part's track
    // must not take the step.
    EXPECT_EQ(processor.stepEnabled(14, 2), 1);
    EXPECT_EQ(processor.stepEnabled(2, 2), 0);
    EXPECT_FALSE(model.available(Control::Cutoff, 0));
    model.setValue(Control::Cutoff, 0, 0.0f);
    // The lowest pan position would give -1 if the knob were live, so a pan still at 0 shows that
    // the move was ignored.
    model.setValue(Control::Pan, 0, 0.0f);
    EXPECT_EQ(processor.settings.pan[2].load(), 0.0f);
    EXPECT_EQ(synthValue(9, synth::Parameter::Cutoff), cutoff);

    const auto s = snap();
    EXPECT_EQ(s.part, 14);
    EXPECT_EQ(s.line1, "DRUM ACCENT");
    EXPECT_EQ(s.line2, "127");
    EXPECT_TRUE(s.steps[2]);
    EXPECT_FALSE(s.steps[3]);

    key(Control::SynthAccent);
    EXPECT_EQ(snap().line1, "SYNTH ACCENT");
    // Choosing a part ends the accent selection, and the display returns to that part.
    key(Control::DrumPart, 2);
    EXPECT_EQ(snap().part, 2);
    EXPECT_EQ(model.accent(), -1);
}

TEST_F(PanelPatternKeys, ShiftAccentTogglesThePartsAccentEnable)
{
    processor.settings.selectedPart = 5;
    // The start value is read and not assumed, so the check holds whether accents begin enabled or
    // not.
    const bool before = processor.settings.drumAccentEnabled[5].load();
    keys({ down(Control::Shift), { Control::DrumAccent }, up(Control::Shift) });
    EXPECT_EQ(processor.settings.drumAccentEnabled[5].load(), ! before);
    EXPECT_EQ(model.accent(), -1);
}

TEST_F(PanelPatternKeys, DrumPartSectionKnobsAndKeys)
{
    processor.settings.selectedPart = 0;
    // Pan maps 0 to 1 onto -1 to 1, so 0.25 becomes 2 x 0.25 - 1 = -0.5.
    model.setValue(Control::Pan, 0, 0.25f);
    EXPECT_FLOAT_EQ(processor.settings.pan[0].load(), -0.5f);
    model.setValue(Control::EgTime, 0, 1.0f);
    EXPECT_EQ(processor.settings.drumEgTime[0].load(), 127);
    // Modulation depth is signed and its lowest position is -63. Reading the dial back as 0 checks
    // the reverse mapping.
    model.setValue(Control::ModDepth, 0, 0.0f);
    EXPECT_EQ(processor.settings.drumModDepth[0].load(), -63);
    EXPECT_FLOAT_EQ(model.value(Control::ModDepth, 0), 0.0f);

    const int amp = processor.settings.drumAmpEg[0].load();
    key(Control::AmpEg);
    EXPECT_EQ(processor.settings.drumAmpEg[0].load() != 0, amp == 0);
    EXPECT_EQ(snap().lamp(Control::AmpEg), amp == 0 ? ui::LampLit : ui::LampOff);

    key(Control::Roll);
    EXPECT_TRUE(processor.drumRollEnabled(0));
    EXPECT_EQ(snap().lamp(Control::Roll), ui::LampLit);
    // SHIFT with ROLL steps the type through 2, 3 and 4 and back to 2: type 3 becomes 4, and 4
    // becomes 2. The roll itself must stay on, as SHIFT changes what the key does.
    const int type = processor.currentRollType();
    keys({ down(Control::Shift), { Control::Roll }, up(Control::Shift) });
    EXPECT_EQ(processor.currentRollType(), type >= 4 ? 2 : type + 1);
    EXPECT_TRUE(processor.drumRollEnabled(0));

    // Six clicks end on type 1, so the key wraps round and does not stop at the last type.
    for (int i = 0; i < 6; ++i)
        key(Control::ModType);
    EXPECT_EQ(processor.settings.drumModType[0].load(), 1);

    key(Control::FxSend);
    EXPECT_TRUE(processor.settings.send[0].load());
    EXPECT_EQ(snap().lamp(Control::FxSend), ui::LampLit);
    // SHIFT turns the FX key into a bus selector, so the bus moves to 1 and the send switched on
    // above stays on.
    keys({ down(Control::Shift), { Control::FxSend }, up(Control::Shift) });
    EXPECT_EQ(processor.settings.bus[0].load(), 1);
    EXPECT_TRUE(processor.settings.send[0].load());
}

TEST_F(PanelPatternKeys, SynthKnobsFollowTheirParameterRanges)
{
    key(Control::SynthPart, 1);
    struct Case
    {
        Control control;
        float value;
        synth::Parameter parameter;
        int expected;
    };
    // Halfway on a 0 to 127 range is 63.5, which rounds up to 64. The pan row takes its limit from
    // the parameter table, so it follows any change of range.
    const Case cases[] = {
        { Control::Cutoff, 1.0f, synth::Parameter::Cutoff, 127 },
        { Control::Cutoff, 0.5f, synth::Parameter::Cutoff, 64 },
        { Control::Resonance, 0.0f, synth::Parameter::Resonance, 0 },
        { Control::Pan, 0.0f, synth::Parameter::Pan, synth::bounds(synth::Parameter::Pan, 0).min },
        { Control::Level, 1.0f, synth::Parameter::Level, 127 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(model.available(c.control, 0));
        model.setValue(c.control, 0, c.value);
        EXPECT_EQ(synthValue(10, c.parameter), c.expected);
    }
    // The level is held twice, as 127 in the synth parameter and as 1.0 in the mixer settings, and
    // one knob move must update both.
    EXPECT_FLOAT_EQ(processor.settings.level[10].load(), 1.0f);

    // Keys step their parameter and wrap to the bottom of the range.
    const auto range = synth::bounds(synth::Parameter::Filter, synthValue(10, synth::Parameter::Mode));
    // Starting at the top makes the first click wrap to the minimum and the second step up from
    // there. The range depends on the part's current mode, so it is looked up and not written out.
    processor.setSynthParameter(10, static_cast<int>(synth::Parameter::Filter), range.max);
    key(Control::FilterType);
    EXPECT_EQ(synthValue(10, synth::Parameter::Filter), range.min);
    key(Control::FilterType);
    EXPECT_EQ(synthValue(10, synth::Parameter::Filter), range.min + 1);
}

TEST_F(PanelPatternKeys, EffectKeysAndKnobs)
{
    struct Case
    {
        bool chain12;
        bool chain23;
        int lamp;
    };
    // These are the states after successive presses, so the order of rows matters: link 1-2, link
    // 2-3, both, then none. The lamp has one value for any link and another for none.
    const Case chain[] = { { true, false, 2 }, { false, true, 2 }, { true, true, 2 }, { false, false, 1 } };
    for (const auto& c : chain)
    {
        key(Control::FxChain);
        EXPECT_EQ(processor.settings.chain12.load(), c.chain12);
        EXPECT_EQ(processor.settings.chain23.load(), c.chain23);
        EXPECT_EQ(snap().lamp(Control::FxChain), c.lamp);
    }
    // Two presses move from slot 0 to slot 2, and the knob moves below must land in that slot's
    // settings.
    key(Control::EditSelect);
    key(Control::EditSelect);
    // Sixteen effect types make the top of the dial 15; the edit knob's middle rounds 63.5 up to
    // 64.
    model.setValue(Control::EffectType, 0, 1.0f);
    model.setValue(Control::FxEdit2, 0, 0.5f);
    EXPECT_EQ(processor.settings.fxType[2].load(), 15);
    EXPECT_EQ(processor.settings.fxEdit2[2].load(), 64);
    const auto s = snap();
    EXPECT_EQ(s.lamps[ui::kEffectSlotLamp + 2], ui::LampLit);
    EXPECT_EQ(s.lamps[ui::kEffectSlotLamp], ui::LampOff);
    // The third press wraps from slot 2 to slot 0, and the dial must then show slot 0's type and
    // not the 15 just set.
    key(Control::EditSelect);
    EXPECT_EQ(processor.settings.selectedEffect.load(), 0);
    EXPECT_FLOAT_EQ(model.value(Control::EffectType, 0), processor.settings.fxType[0].load() / 15.0f);
}

TEST_F(PanelPatternKeys, WriteRefusedWhileProtected)
{
    processor.settings.protect = true;
    key(Control::Write);
    EXPECT_EQ(snap().title, "PROTECTED");
    // The refusal message lasts until the next key, whatever that key does.
    key(Control::Rec);
    EXPECT_EQ(snap().title, "PATTERN");
    processor.settings.protect = false;
    key(Control::Write);
    EXPECT_EQ(snap().title, "PATTERN");
}

TEST_F(PanelPatternKeys, KeyboardPlaysNotesFromStepKeys)
{
    key(Control::SynthPart, 0);
    key(Control::Keyboard);
    EXPECT_EQ(snap().lamp(Control::Keyboard), ui::LampLit);
    EXPECT_EQ(snap().line1, "ARP SCALE");
    // The scale dial has 31 positions, 0 to 30, so the full turn gives 30 and the lowest position
    // gives the chromatic scale.
    model.setValue(Control::Value, 0, 1.0f);
    EXPECT_EQ(processor.arpScale(), 30);
    model.setValue(Control::Value, 0, 0.0f);
    EXPECT_EQ(snap().line2, "Chroma");

    // The key is held across the block so that the first buffer receives the note-on. The release
    // is rendered into a second buffer, where the note-off can be looked for by itself.
    keys({ down(Control::StepKey, 12) });
    juce::MidiBuffer played;
    rig.run(512, played);
    EXPECT_TRUE(hasMessage(played, 0x90, 64)); // S1 on channel 1: centre 60 + 12 - 8
    keys({ up(Control::StepKey, 12) });
    juce::MidiBuffer released;
    rig.run(512, released);
    EXPECT_TRUE(hasMessage(released, 0x80, 64));
    EXPECT_EQ(processor.stepEnabled(9, 12), 0); // played, not toggled
}
} // namespace
} // namespace kiv::test
