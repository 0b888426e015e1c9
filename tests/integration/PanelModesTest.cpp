// Song, GLOBAL and MIDI modes, and random key sequences, through the panel model.
#include "PanelFixture.h"

#include <random>

namespace kiv::test
{
namespace
{
using PanelModes = PanelFixture;

// Each table row names an item, a dial position and the two lines the display must then show. The
// dial runs from 0 to 1 whatever the item, so the rows check how that one range is divided up for
// each item.
TEST_F(PanelModes, GlobalItemsAndTheirValues)
{
    key(Control::Global);
    key(Control::Up);
    EXPECT_EQ(model.globalItemShown(), 0);
    for (int i = 0; i < 4; ++i)
        key(Control::Down);
    // Four Downs from item 0 end on item 3, so the list stops at its last entry instead of
    // wrapping to the top.
    EXPECT_EQ(model.globalItemShown(), 3);
    EXPECT_FALSE(model.available(Control::Rec, 0));

    struct Case
    {
        int item;
        float value;
        const char* line1;
        const char* line2;
    };
    // The tuning rows fit -50 + 100 x value: 0 gives -50, 0.5 gives 0 and 1 gives 50. For the
    // two-way ArpCntrl item, exactly 0.5 already counts as the second choice.
    const Case cases[] = {
        { 0, 0.0f, "Metronom", "Off" },    { 0, 0.4f, "Metronom", "Rec1" }, { 0, 1.0f, "Metronom", "On->3/4" },
        { 1, 0.5f, "MstTune", "0" },       { 1, 0.0f, "MstTune", "-50" },   { 1, 1.0f, "MstTune", "50" },
        { 2, 0.7f, "Protect", "On" },      { 2, 0.2f, "Protect", "Off" },   { 3, 0.5f, "ArpCntrl", "Revers" },
        { 3, 0.0f, "ArpCntrl", "Normal" },
    };
    for (const auto& c : cases)
    {
        // Walks to the row's item from wherever the row before left the cursor, so rows can be
        // added in any order. Both loops rely on each key moving the item by one; an item number
        // outside the list would never be reached.
        while (model.globalItemShown() > c.item)
            key(Control::Up);
        while (model.globalItemShown() < c.item)
            key(Control::Down);
        model.setValue(Control::Value, 0, c.value);
        const auto s = snap();
        EXPECT_EQ(s.title, "GLOBAL");
        EXPECT_EQ(s.line1, c.line1);
        EXPECT_EQ(s.line2, c.line2);
    }
}

TEST_F(PanelModes, MasterTuneReachesEverySynthPart)
{
    // Starts every synth part at 20 cents, so that the zeros read back below prove the dial wrote
    // them and are not just defaults.
    for (int part = 9; part < 14; ++part)
        processor.setSynthParameter(part, static_cast<int>(synth::Parameter::MasterTuneCents), 20);
    // GLOBAL opens on item 0 here, so a single Down lands on the tuning item.
    keys({ { Control::Global }, { Control::Down } });
    model.setValue(Control::Value, 0, 0.5f);
    EXPECT_EQ(processor.settings.masterTune.load(), 0);
    for (int part = 9; part < 14; ++part)
        EXPECT_EQ(synthValue(part, synth::Parameter::MasterTuneCents), 0) << part;

    // WRITE in GLOBAL commits the values instead of writing the pattern.
    model.setValue(Control::Value, 0, 0.75f);
    // Protection is switched on first to show that WRITE is not refused in this mode, as it is in
    // pattern mode. The dial at 0.75 stands for -50 + 75 = 25 cents, which is the value that must
    // arrive in the committed copy.
    processor.settings.protect = true;
    key(Control::Write);
    EXPECT_EQ(processor.settings.globalMasterTune.load(), 25);
    EXPECT_TRUE(processor.settings.globalProtect.load());
    EXPECT_NE(snap().title, "PROTECTED");
}

TEST_F(PanelModes, GlobalStopsRecordingAndClearsSelections)
{
    // The armed state is set directly on the processor, and an accent and motion edit are then
    // selected by key. One press of GLOBAL has to drop all three, with -1 meaning that no accent
    // or motion part is selected.
    processor.status.recordArmed = true;
    keys({ { Control::DrumAccent }, { Control::Motion } });
    key(Control::Global);
    EXPECT_FALSE(processor.status.recordArmed.load());
    EXPECT_EQ(model.accent(), -1);
    EXPECT_EQ(model.motionEditMode(), 0);
    EXPECT_EQ(processor.settings.motionRecordPart.load(), -1);
}

TEST_F(PanelModes, MidiItemsAndTheirValues)
{
    key(Control::Midi);
    EXPECT_EQ(snap().line1, "MIDI CLOCK");
    struct Case
    {
        int item;
        float value;
        const char* line2;
    };
    // Three-way items split the dial at 0, 0.5 and 1. The channel fits 1 + 15 x value, and the
    // bend range runs from -12 to 12. Rows for the same item follow one another, so the second one
    // changes a value already set.
    const Case cases[] = {
        { 0, 0.0f, "INTERNAL" }, { 0, 0.5f, "EXTERNAL" }, { 0, 1.0f, "AUTO" }, { 1, 1.0f, "16" },
        { 1, 0.0f, "1" },        { 2, 0.0f, "OFF" },      { 3, 1.0f, "ON" },   { 4, 0.4f, "OFF" },
        { 5, 0.5f, "ON" },       { 6, 0.0f, "-12" },      { 6, 1.0f, "12" },
    };
    for (const auto& c : cases)
    {
        while (model.midiItemShown() > c.item)
            key(Control::Up);
        while (model.midiItemShown() < c.item)
            key(Control::Down);
        model.setValue(Control::Value, 0, c.value);
        EXPECT_EQ(snap().line2, c.line2) << c.item;
    }
    // The last row left the cursor on item 6, the end of the list. Further Downs must neither wrap
    // nor disturb the bend range of 12 set by that row.
    for (int i = 0; i < 3; ++i)
        key(Control::Down);
    EXPECT_EQ(model.midiItemShown(), 6);
    EXPECT_EQ(snap().line1, "BEND RANGE");
    EXPECT_EQ(processor.settings.midiBendRange.load(), 12);

    // The channel goes to the drum channel or the selected synth part's own.
    while (model.midiItemShown() > 1)
        key(Control::Up);
    // Synth part key 3 selects channel slot 3. The dial at 4/15 gives 1 + 4 = channel 5, and
    // reading the dial back gives (5 - 1) / 15, the same position.
    key(Control::SynthPart, 3);
    model.setValue(Control::Value, 0, 4.0f / 15.0f);
    EXPECT_EQ(processor.settings.midiSynthChannel[3].load(), 5);
    EXPECT_EQ(snap().line2, "5");
    EXPECT_NEAR(model.value(Control::Value, 0), 4.0f / 15.0f, 1.0e-6f);

    // Step keys only play notes in MIDI mode.
    EXPECT_FALSE(model.available(Control::StepKey, 0));
    key(Control::Keyboard);
    EXPECT_TRUE(model.available(Control::StepKey, 0));
}

TEST_F(PanelModes, SongModePositionsFromDialAndPageKeys)
{
    // The songs are changed in a local copy and handed back whole; pushing positions into the copy
    // alone would leave the processor's song as it was.
    auto songs = processor.copySongs();
    for (int i = 0; i < 5; ++i)
        songs.edit.positions.push_back({});
    processor.replaceSongs(songs);
    ASSERT_EQ(processor.currentSongPositionCount(), 5);

    key(Control::Song);
    EXPECT_TRUE(processor.settings.songMode.load());
    EXPECT_EQ(snap().line1, "SONG POSITION");
    EXPECT_EQ(snap().line2, "001");
    // The song is at its first position, so PageLeft has nowhere to go and the position stays 0.
    // The display counts from one, hence "001" for position 0.
    key(Control::PageLeft);
    EXPECT_EQ(processor.status.songPosition.load(), 0);
    // With five positions the dial covers indexes 0 to 4: 1.0 gives 4 and 0.5 gives 2. Reading
    // back divides by the same 4, so 2 shows as 0.5.
    model.setValue(Control::Value, 0, 1.0f);
    EXPECT_EQ(processor.status.songPosition.load(), 4);
    EXPECT_EQ(snap().line2, "005");
    // At the last position PageRight holds still. The page is checked too, because the same key
    // turns pattern pages in pattern mode.
    key(Control::PageRight);
    EXPECT_EQ(processor.status.songPosition.load(), 4);
    EXPECT_EQ(processor.settings.page.load(), 0);
    model.setValue(Control::Value, 0, 0.5f);
    EXPECT_EQ(processor.status.songPosition.load(), 2);
    EXPECT_FLOAT_EQ(model.value(Control::Value, 0), 0.5f);

    // No recording from the panel in song mode; no step keys without KEYBOARD.
    EXPECT_FALSE(model.available(Control::Rec, 0));
    EXPECT_FALSE(model.available(Control::StepKey, 3));
    key(Control::Pattern);
    EXPECT_FALSE(processor.settings.songMode.load());
}

TEST_F(PanelModes, RibbonAndSliderAreCapturedIntoAnArmedSong)
{
    auto songs = processor.copySongs();
    songs.edit.positions.assign(2, {});
    processor.replaceSongs(songs);
    // Synth part key 1 is part 10, counting from 9, which is the part number expected in the
    // captured events.
    key(Control::SynthPart, 1);
    model.setValue(Control::Ribbon, 0, 0.25f); // not in song mode: nothing to capture
    key(Control::Song);
    key(Control::PlayPause);
    // Blocks have to run before the song beat leaves zero. Capture is armed after that, and more
    // blocks run on either side of the two moves.
    rig.run(4800);
    ASSERT_GT(processor.currentSongBeat(), 0.0);
    ASSERT_TRUE(processor.armSongCapture());
    rig.run(4800);
    model.setValue(Control::Ribbon, 0, 0.5f);
    model.setValue(Control::Arpeggiator, 0, 0.75f);
    rig.run(4800);
    EXPECT_FLOAT_EQ(processor.settings.arpSliderPosition.load(), 0.75f);
    // The capture is drained before it is finished, and the events are then read from a new copy,
    // since the songs object above dates from before the recording.
    processor.drainSongCapture();
    ASSERT_TRUE(processor.finishSongCapture());

    std::vector<song::Event> arp;
    for (const auto& e : processor.copySongs().edit.events)
        if (e.type == song::EventType::Arp)
            arp.push_back(e);
    // Exactly two events also proves that the ribbon move made before song mode left nothing
    // behind. The ribbon is stored as parameter 1 and the slider as parameter 2.
    ASSERT_EQ(arp.size(), 2u);
    EXPECT_EQ(arp[0].part, 10);
    EXPECT_EQ(arp[0].parameter, 1);
    EXPECT_FLOAT_EQ(arp[0].value, 0.5f);
    EXPECT_EQ(arp[1].parameter, 2);
    EXPECT_FLOAT_EQ(arp[1].value, 0.75f);
}

TEST_F(PanelModes, SynthKnobWorksInEveryMode)
{
    struct Case
    {
        std::initializer_list<Key> sequence;
        const char* name;
    };
    const Case cases[] = {
        { {}, "pattern" },
        { { { Control::PartEdit } }, "part edit" },
        { { { Control::StepEdit } }, "step edit" },
        { { { Control::Keyboard } }, "keyboard" },
        { { { Control::Motion } }, "motion edit" },
        { { { Control::Song } }, "song" },
        { { { Control::Global } }, "global" },
        { { { Control::Midi } }, "midi" },
        { { down(Control::Shift) }, "shift held" },
    };
    for (const auto& c : cases)
    {
        // A new model for each row keeps modes and held keys from leaking into the next one. The
        // part is chosen before the mode keys because step edit needs a synth part.
        PanelModel fresh { processor };
        fresh.press(Control::SynthPart, 2, true);
        // Sends just the pressing half of each key, even for a click, so SHIFT in the last row is
        // still down while the knob turns.
        for (const auto& k : c.sequence)
            fresh.press(k.control, k.index, k.action != Key::Up);
        // Each row turns to 0 first and then to 127. As the row before ended on 127, both moves
        // are real changes and a dead knob cannot pass.
        fresh.setValue(Control::Cutoff, 0, 0.0f);
        EXPECT_EQ(synthValue(11, synth::Parameter::Cutoff), 0) << c.name;
        fresh.setValue(Control::Cutoff, 0, 1.0f);
        EXPECT_EQ(synthValue(11, synth::Parameter::Cutoff), 127) << c.name;
        EXPECT_FLOAT_EQ(fresh.value(Control::Cutoff, 0), 1.0f) << c.name;
        // Song mode is kept in the processor's settings, which the rows share, so it has to be
        // left by key before the next model is built.
        fresh.press(Control::Pattern, 0, true);
    }
}

TEST_F(PanelModes, RandomKeySequencesKeepTheProcessorInRange)
{
    // The fixed seed makes a failing sequence repeatable with the same standard library.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> controlOf(0, ui::kControlCount - 1);
    // Indexes and values deliberately run past their normal limits: -1 and 16 or 17 lie outside
    // the sixteen step keys, and values reach half a turn beyond either end of the dial.
    std::uniform_int_distribution<int> indexOf(-1, 17);
    std::uniform_real_distribution<float> valueOf(-0.5f, 1.5f);
    const auto& s = processor.settings;
    for (int i = 0; i < 4000; ++i)
    {
        const auto control = static_cast<Control>(controlOf(random));
        const int index = indexOf(random);
        if (control == Control::LoadWavs)
            continue;
        // Two of the four outcomes are presses and one is a release, so keys tend to stay held and
        // combinations with SHIFT, MUTE or SOLO build up.
        switch (random() % 4)
        {
            case 0: model.setValue(control, index, valueOf(random)); break;
            case 1: model.press(control, index, false); break;
            default: model.press(control, index, true); break;
        }
        if (i % 97 == 0)
            rig.run(64);
        const auto snap = model.snapshot();
        // The part shown may reach 15 while selectedPart stops at 13, because an accent selection
        // is shown under its own part number; the drum accent is 14.
        ASSERT_GE(snap.part, 0);
        ASSERT_LE(snap.part, 15);
        ASSERT_FALSE(snap.line1.isEmpty());
        ASSERT_GE(s.selectedPart.load(), 0);
        ASSERT_LE(s.selectedPart.load(), 13);
        ASSERT_GE(s.page.load(), 0);
        ASSERT_LE(s.page.load(), 7);
        ASSERT_GE(s.currentPattern.load(), 0);
        ASSERT_LE(s.currentPattern.load(), 255);
        ASSERT_GE(s.bpm.load(), 20);
        ASSERT_LE(s.bpm.load(), 300);
        ASSERT_GE(s.transpose.load(), -24);
        ASSERT_LE(s.transpose.load(), 24);
        ASSERT_GE(s.selectedEffect.load(), 0);
        ASSERT_LE(s.selectedEffect.load(), 2);
        ASSERT_GE(s.patternLength.load(), 1);
        ASSERT_LE(s.patternLength.load(), 128);
        for (int slot = 0; slot < 3; ++slot)
        {
            ASSERT_GE(s.fxType[slot].load(), 0);
            ASSERT_LE(s.fxType[slot].load(), 15);
        }
        // The dial position must stay within 0 to 1 even for a control or index that has no value.
        ASSERT_GE(model.value(control, index), 0.0f);
        ASSERT_LE(model.value(control, index), 1.0f);
    }
}

TEST_F(PanelModes, KeysThatDoNothingChangeNothing)
{
    // A drum part has no filter and the prototype does not know the key either.
    processor.settings.selectedPart = 0;
    // The display and pattern are recorded before the keys, so the checks compare against the
    // state found and need no assumption about defaults.
    const auto before = snap();
    const auto store = processor.copyPatternStore();
    key(Control::FilterType);
    model.setValue(Control::OscType, 0, 0.3f);
    key(Control::Write, 0); // refused below
    const auto after = snap();
    EXPECT_EQ(after.line1, before.line1);
    EXPECT_EQ(after.line2, before.line2);
    EXPECT_EQ(after.lamps, before.lamps);
    EXPECT_EQ(after.steps, before.steps);
    EXPECT_EQ(processor.copyPatternStore()->editPattern(0).steps, store->editPattern(0).steps);
}
} // namespace
} // namespace kiv::test
