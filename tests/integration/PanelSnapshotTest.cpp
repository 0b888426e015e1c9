// What the display and lamps show for combinations of modes and messages.
#include "PanelFixture.h"

namespace kiv::test
{
namespace
{
using PanelSnapshot = PanelFixture;

TEST_F(PanelSnapshot, EditDisplayHidesThePatternSetText)
{
    // PatternSet is still held down when the snapshot is taken, so its text competes with the step
    // editor's. The editor keeps the display, and the lit lamp is the sign that the held key was
    // taken.
    keys({ { Control::SynthPart, 0 }, { Control::StepEdit }, down(Control::PatternSet) });
    const auto s = snap();
    EXPECT_EQ(s.title, "STEP EDIT");
    EXPECT_EQ(s.line1, "STEP NOTE");
    EXPECT_EQ(s.line2, "STEP 1: 60");
    EXPECT_EQ(s.lamp(Control::PatternSet), ui::LampLit);
}

TEST_F(PanelSnapshot, SongDisplayWinsOverTheAccentText)
{
    clearPattern();
    key(Control::DrumAccent);
    key(Control::StepKey, 7);
    // Song mode takes over the title and lines only: part 14 and step 7, chosen by the two keys
    // above, must still be in the snapshot.
    processor.settings.songMode = true; // e.g. from the studio tab, keeping the accent
    const auto s = snap();
    EXPECT_EQ(s.title, "SONG");
    EXPECT_EQ(s.line1, "SONG POSITION");
    EXPECT_EQ(s.line2, "001");
    EXPECT_EQ(s.part, 14);
    EXPECT_TRUE(s.steps[7]);
    EXPECT_EQ(s.mode, ui::ModeSong);
}

TEST_F(PanelSnapshot, TempoScanStates)
{
    // In state 2 the result counts tenths of a BPM, so 1285 shows as 128.5 and 900 as 90.0, with
    // the zero kept.
    struct Case
    {
        int state;
        int result;
        bool scanning, found, failed;
        const char* line2;
    };
    const Case cases[] = {
        { 1, 0, true, false, false, "SCANNING" },
        { 2, 1285, false, true, false, "128.5" },
        { 2, 900, false, true, false, "90.0" },
        { 3, 0, false, false, true, "\xe2\x80\x94.-" },
    };
    for (const auto& c : cases)
    {
        processor.status.autoBpmState = c.state;
        processor.status.autoBpmResult = c.result;
        const auto s = snap();
        EXPECT_EQ(s.line1, "AutoBPM");
        // The expected text is UTF-8, and juce::String takes a bare char pointer as plain ASCII,
        // so it has to go through CharPointer_UTF8.
        EXPECT_EQ(s.line2, juce::String(juce::CharPointer_UTF8(c.line2)));
        EXPECT_EQ(s.bpmScanning, c.scanning);
        EXPECT_EQ(s.bpmFound, c.found);
        EXPECT_EQ(s.bpmFailed, c.failed);
    }
}

TEST_F(PanelSnapshot, LastMessageWins)
{
    for (int i = 0; i < 65; ++i)
        key(Control::TempoLock);
    EXPECT_EQ(snap().title, "TEMPO BUSY");
    processor.settings.protect = true;
    key(Control::Write);
    EXPECT_EQ(snap().title, "PROTECTED");
    // No key is pressed here: taking the snapshot is enough to notice the raised count and replace
    // the message left by Write.
    processor.status.recordQueueOverflow = 1;
    EXPECT_EQ(snap().title, "REC QUEUE FULL");
}

TEST_F(PanelSnapshot, RecQueueFullLastsUntilTheNextRec)
{
    processor.status.recordQueueOverflow = 3;
    EXPECT_EQ(snap().title, "REC QUEUE FULL");
    key(Control::Rec);
    EXPECT_EQ(snap().title, "PATTERN");
    // The message depends on the count changing, not on it being above zero. After Rec the
    // unchanged 3 stays quiet, and 4 is a new loss.
    processor.status.recordQueueOverflow = 4;
    EXPECT_EQ(snap().title, "REC QUEUE FULL");

    // A model made later shows only losses after it was made.
    PanelModel later { processor };
    EXPECT_EQ(later.snapshot().title, "PATTERN");
}

TEST_F(PanelSnapshot, PlayingFollowsTheHostWhenSynced)
{
    // running stays set in both halves, so hostPlaying alone decides the result while hostSynced
    // is true.
    processor.status.running = true;
    processor.status.hostSynced = true;
    processor.status.hostPlaying = false;
    EXPECT_FALSE(snap().playing);
    EXPECT_EQ(snap().lamp(Control::PlayPause), ui::LampOff);
    processor.status.hostPlaying = true;
    EXPECT_TRUE(snap().playing);
    EXPECT_EQ(snap().lamp(Control::PlayPause), ui::LampLit);
}

TEST_F(PanelSnapshot, LampsOfSynthPartLeaveDrumKeysToThePanel)
{
    key(Control::SynthPart, 0);
    const auto s = snap();
    // LampDefault makes no statement about the lamp, unlike LampOff, which is a definite state
    // that the AudioInThru key below turns into LampLit.
    EXPECT_EQ(s.lamp(Control::AmpEg), ui::LampDefault);
    EXPECT_EQ(s.lamp(Control::Roll), ui::LampDefault);
    EXPECT_EQ(s.lamp(Control::Pattern), ui::LampDefault);
    EXPECT_EQ(s.lamp(Control::StepKey), ui::LampDefault);
    EXPECT_EQ(s.lamp(Control::AudioInThru), ui::LampOff);
    key(Control::AudioInThru);
    EXPECT_EQ(snap().lamp(Control::AudioInThru), ui::LampLit);
}
} // namespace
} // namespace kiv::test
