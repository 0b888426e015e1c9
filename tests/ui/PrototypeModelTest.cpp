/*
 * Tests the prototype model against a real processor: a control goes in through press or setValue,
 * and the result is read from the processor's settings and status or from the text and flags of
 * the model's snapshot. What the VALUE knob edits depends on the mode, the page and the selected
 * part, so many tests press keys in a set order before they turn it. Tap tempo runs on a fake
 * clock that the fixture moves forward by hand.
 */
#include "support/ProcessorRig.h"
#include "ui/HardwarePanel.h"
#include "ui/PrototypeModel.h"

#include <gtest/gtest.h>

#include "support/KitFolder.h"

#include <fstream>

namespace
{
using kiv::ui::Control;
using Model = kiv::ui::PrototypeModel<KIVStudioProcessor>;

// Member order matters: the model is built on the processor inside rig, so rig has to come first
// and is destroyed last.
struct PrototypeFixture : ::testing::Test
{
    kiv::test::ProcessorRig rig;
    KIVStudioProcessor& processor = rig.processor;
    Model model { processor };
    std::chrono::steady_clock::time_point now {};

    void SetUp() override
    {
        model.setClock([this] { return now; });
    }
    // Moves the clock forward before the press, so afterMs is the gap since the previous tap.
    void tap(int afterMs)
    {
        now += std::chrono::milliseconds(afterMs);
        model.press(Control::Tap, 0, true);
    }
};

// Pins the numeric values of some controls and the state a fresh snapshot shows. Inserting a
// control in the middle of the enumeration would shift the numbers and fail here.
TEST(PanelVocabulary, ControlNumbersAndSnapshotDefaults)
{
    EXPECT_EQ(kiv::ui::toInt(Control::Value), 3);
    EXPECT_EQ(kiv::ui::toInt(Control::PlayPause), 19);
    EXPECT_EQ(kiv::ui::toInt(Control::DrumPart), 58);
    EXPECT_EQ(kiv::ui::toInt(Control::LoadWavs), 63);
    EXPECT_EQ(kiv::ui::kLampCount, 67);

    const kiv::ui::Snapshot snap;
    EXPECT_EQ(snap.line1, "A.01");
    EXPECT_EQ(snap.line2, "120.0");
    EXPECT_EQ(snap.title, "PATTERN");
    EXPECT_EQ(snap.playStep, -1);
    EXPECT_EQ(snap.playPage, -1);
    for (int lamp : snap.lamps)
        EXPECT_EQ(lamp, 0);

    const kiv::ui::HardwarePanel::Item item;
    EXPECT_EQ(item.kind, kiv::ui::HardwarePanel::KindKey);
}

TEST_F(PrototypeFixture, ValuesAreClampedAndKeysHaveNoValue)
{
    model.setValue(Control::MasterVolume, 0, -0.5f);
    EXPECT_EQ(processor.settings.master.load(), 0.0f);
    model.setValue(Control::MasterVolume, 0, 1.7f);
    EXPECT_EQ(processor.settings.master.load(), 1.0f);
    // NaN fails every ordinary comparison, so a plain range clamp could let it through; it has to
    // end as 0.
    model.setValue(Control::TubeGain, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(processor.settings.tube.load(), 0.0f);
    // Controls this model holds no value for read as 0.5, whether they are keys or knobs.
    EXPECT_EQ(model.value(Control::Stop, 0), 0.5f);
    EXPECT_EQ(model.value(Control::Cutoff, 0), 0.5f);
}

// Tempo is 60000 divided by the gap in milliseconds: 500 gives 120, 200 gives 300 and 3000 gives
// 20. Gaps of 150 and 3001 lie just outside the range and must leave the tempo at 97.
TEST_F(PrototypeFixture, TapTempoAcceptsTapsBetween200And3000Ms)
{
    struct Case
    {
        int gap;
        int expected;
    };
    for (const auto& c :
         { Case { 500, 120 }, Case { 150, 97 }, Case { 3001, 97 }, Case { 200, 300 }, Case { 3000, 20 } })
    {
        processor.settings.bpm = 97;
        // Ten seconds is over the 3000 ms limit, so this tap cannot pair with the last one of the
        // case before.
        tap(10000); // a fresh first tap
        tap(c.gap);
        EXPECT_EQ(processor.settings.bpm.load(), c.expected) << c.gap;
    }
}

TEST_F(PrototypeFixture, PatternScreenShowsTempoOrLength)
{
    model.setValue(Control::Value, 0, 0.5f);
    // Half travel gives 160, the midpoint of 20 and 300.
    EXPECT_EQ(processor.settings.bpm.load(), 160);
    auto snap = model.snapshot();
    EXPECT_EQ(snap.line1, "TEMPO");
    EXPECT_EQ(snap.line2, "160 BPM");
    EXPECT_EQ(snap.title, "PATTERN");

    model.press(Control::Down, 0, true);
    model.setValue(Control::Value, 0, 1.0f);
    // Full travel is 128 steps, which at 16 steps a bar reads as 8 bars.
    EXPECT_EQ(processor.settings.patternLength.load(), 128);
    EXPECT_EQ(model.snapshot().line2, "8 BARS");
    EXPECT_FLOAT_EQ(model.value(Control::Value, 0), 1.0f);
    // Eight steps are the bottom of the knob's travel and only half a bar, yet the display still
    // shows 1.
    processor.settings.patternLength = 8;
    EXPECT_EQ(model.snapshot().line2, "1 BARS");
    EXPECT_EQ(model.value(Control::Value, 0), 0.0f);
    model.press(Control::Up, 0, true);
    EXPECT_EQ(model.snapshot().line1, "TEMPO");
}

TEST_F(PrototypeFixture, TheWavePageNamesTheSoundWhereTheKitDoes)
{
    const auto kit = kiv::test::kitWith("kiv-lcd-names", 2, 10);
    // The temporary stream closes at the end of this statement, so the names are on disk before
    // the folder is loaded.
    std::ofstream(kit / "kit-names.txt") << "002 Snare Hard\n";
    processor.loadDrumFolder(kit.string());
    // The kit arrives some time after the load call returns, so the test waits for its publication
    // before it reads a name.
    ASSERT_TRUE(kiv::test::waitFor([&] { return processor.drumBankPublications() == 1; }));
    model.press(Control::PartEdit, 0, true);
    model.press(Control::DrumPart, 0, true);
    EXPECT_EQ(model.snapshot().line2, "1"); // no name: the number
    // Sounds 1 to 207 span 206 intervals, so 1 / 206 of the travel selects sound 2. The display
    // drops the leading zeros of the file's 002.
    model.setValue(Control::Value, 0, 1.0f / 206.0f);
    EXPECT_EQ(model.snapshot().line2, "2 Snare Hard");
    std::filesystem::remove_all(kit);
}

TEST_F(PrototypeFixture, PartEditPagesDependOnThePart)
{
    model.press(Control::PartEdit, 0, true);
    model.press(Control::DrumPart, 2, true);
    auto snap = model.snapshot();
    EXPECT_EQ(snap.title, "PART EDIT");
    EXPECT_EQ(snap.line1, "WAVE");
    model.setValue(Control::Value, 0, 1.0f);
    EXPECT_EQ(processor.settings.sample[2].load(), 207);
    EXPECT_EQ(model.snapshot().line2, "207");

    // Pages are stepped one press at a time, and LEVEL is three below WAVE.
    model.press(Control::Down, 0, true);
    model.press(Control::Down, 0, true);
    model.press(Control::Down, 0, true);
    EXPECT_EQ(model.snapshot().line1, "LEVEL");
    model.setValue(Control::Value, 0, 0.5f);
    EXPECT_EQ(model.snapshot().line2, "64"); // 63.5 rounds to even

    // A synth part has no WAVE page: a stored page 0 reads PITCH and UP stays there.
    model.press(Control::Up, 0, true);
    model.press(Control::Up, 0, true);
    model.press(Control::SynthPart, 0, true);
    // Synth key 0 selects part 9, the first number after drum parts 0 to 8.
    EXPECT_EQ(processor.settings.selectedPart.load(), 9);
    EXPECT_EQ(model.snapshot().line1, "PITCH");
    // PITCH is the top page of a synth part, so this press has nowhere to go.
    model.press(Control::Up, 0, true);
    EXPECT_EQ(model.snapshot().line1, "PITCH");
}

TEST_F(PrototypeFixture, PagesTransportAndSteps)
{
    // Nine presses are more than the pages allow: the page stops at 7 and does not wrap round.
    for (int i = 0; i < 9; ++i)
        model.press(Control::PageRight, 0, true);
    EXPECT_EQ(processor.settings.page.load(), 7);
    model.press(Control::PageLeft, 0, true);
    EXPECT_EQ(processor.settings.page.load(), 6);

    model.press(Control::StepKey, 3, true);
    // A step key is offset by the visible page, so key 3 on page 6 is step 6 * 16 + 3 = 99.
    EXPECT_TRUE(processor.stepGrid[0][6 * 16 + 3].load());
    EXPECT_TRUE(model.snapshot().steps[3]);
    // Keys run from 0 to 15; 6 * 16 + 16 = 112 would already belong to page 7.
    model.press(Control::StepKey, 16, true); // no such key
    // Presses toggle a step, so a release handled as a press would clear step 99 again.
    model.press(Control::StepKey, 3, false); // a release does nothing
    EXPECT_TRUE(processor.stepGrid[0][6 * 16 + 3].load());

    // Step 101 splits into page 6 and key 5, and page 6 is the one on view. Step 2 then lies on
    // page 0, so no key is marked while the snapshot still tells which page is playing.
    processor.status.playingStep = 6 * 16 + 5;
    auto snap = model.snapshot();
    EXPECT_EQ(snap.playStep, 5);
    EXPECT_EQ(snap.playPage, 6);
    processor.status.playingStep = 2;
    snap = model.snapshot();
    EXPECT_EQ(snap.playStep, -1);
    EXPECT_EQ(snap.playPage, 0);

    model.press(Control::PlayPause, 0, true);
    EXPECT_TRUE(model.snapshot().playing);
    model.press(Control::Stop, 0, true);
    EXPECT_FALSE(processor.status.running.load());
    model.press(Control::Reset, 0, true);
    EXPECT_EQ(processor.status.playingStep.load(), -1);

    // Shift holds only while its key is down, so here the release does count.
    model.press(Control::Shift, 0, true);
    EXPECT_TRUE(model.snapshot().shift);
    model.press(Control::Shift, 0, false);
    EXPECT_FALSE(model.snapshot().shift);
}

TEST_F(PrototypeFixture, OnlyItsOwnControlsAreAvailable)
{
    EXPECT_TRUE(model.available(Control::Level, 0));
    EXPECT_TRUE(model.available(Control::DrumPart, 8));
    EXPECT_FALSE(model.available(Control::DrumPart, 9));
    EXPECT_FALSE(model.available(Control::SynthPart, 5));
    EXPECT_FALSE(model.available(Control::Cutoff, 0));
    EXPECT_FALSE(model.available(Control::Rec, 0));
    // Index 9 is no drum key, but 9 is the number of the first synth part; the press must not
    // select it by accident.
    const int before = processor.settings.selectedPart.load();
    model.press(Control::DrumPart, 9, true);
    EXPECT_EQ(processor.settings.selectedPart.load(), before);
}
} // namespace
