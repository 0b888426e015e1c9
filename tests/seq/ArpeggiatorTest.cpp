/*
 * Checks scale lookup and the arpeggiator that turns a touch, two control positions and held keys
 * into timed Trigger and Release events. Each fixture test sets part, positions and touch, renders
 * a stretch of samples, then compares what the log collected. The setters take no event sink, so
 * what they cause, such as the release of a sounding note, shows up only in the next render call.
 * The arpeggiator keeps its phase and sounding note between calls, whereas event offsets start
 * again at 0 with each call. The log is therefore emptied whenever only the following events
 * matter.
 */
#include "seq/Arpeggiator.h"
#include "seq/Pattern.h"
#include "seq/Scales.h"

#include "seq/EventLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kiv::seq::Arpeggiator;
using kiv::seq::arpeggioScale;
using kiv::seq::arpeggioScaleOffset;
using kiv::seq::Event;
using kiv::seq::EventType;
using kiv::seq::Pattern;
using kiv::seq::test::EventLog;

namespace
{

constexpr double kRate = 48000.0; // a sixteenth at 120 bpm is 6000 samples

// Keeps the order and the duplicates, so comparing the result checks the sequence of notes and
// their number at once.
std::vector<int> notesOf(const std::vector<Event>& events)
{
    std::vector<int> notes;
    for (const Event& e : events)
        notes.push_back(e.note);
    return notes;
}

} // namespace

// Each row must start at 0, rise strictly and end at 12, because the last entry is the octave on
// which the next round of degrees builds.
TEST(Scales, TableRowsClimbToTheOctave)
{
    for (int i = 0; i < kiv::seq::kScaleCount; ++i)
    {
        const auto& s = kiv::seq::scales[static_cast<std::size_t>(i)];
        SCOPED_TRACE(s.name);
        // The count is checked before it serves as an index. An ASSERT leaves the test on failure,
        // so offsets[count - 1] is not read with a bad count.
        ASSERT_GE(s.count, 2);
        ASSERT_LE(s.count, kiv::seq::kMaxScaleOffsets);
        EXPECT_EQ(s.offsets[0], 0);
        EXPECT_EQ(s.offsets[static_cast<std::size_t>(s.count - 1)], 12);
        for (int k = 1; k < s.count; ++k)
            EXPECT_LT(s.offsets[static_cast<std::size_t>(k - 1)], s.offsets[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(std::string(kiv::seq::scales[0].name), "Chroma");
    EXPECT_EQ(std::string(kiv::seq::scales[17].name), "Spansh");
    EXPECT_EQ(std::string(kiv::seq::scales[30].name), "Octave");
    // Indices outside the table select the nearest row. Comparing addresses shows that it is the
    // same row and not an equal copy.
    EXPECT_EQ(&arpeggioScale(31), &arpeggioScale(30));
    EXPECT_EQ(&arpeggioScale(-5), &arpeggioScale(0));
}

// A degree is split by floor division into octaves and a position in the row. Row 1 has seven
// degrees per octave, so degree 9 is one octave plus position 2, 12 + 4 = 16, and degree -8 is two
// octaves down plus position 6, -24 + 11 = -13. Truncating division would get the negative degrees
// wrong.
TEST(Scales, ScaleOffsetWalksDegreesAcrossOctaves)
{
    struct Case
    {
        int scale, degree, semitones;
    };
    const std::vector<Case> cases = {
        { 1, 0, 0 },    { 1, 7, 12 },   { 1, -1, -1 },   { 1, -7, -12 }, { 1, 9, 16 },
        { 1, -8, -13 }, { 30, 3, 36 },  { 30, -1, -12 }, { 0, 8, 8 },    { 0, -8, -8 },
        { 29, 5, 31 },  { 26, -2, -8 }, { 31, 3, 36 },   { -5, 8, 8 },   { 200, -2, -24 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(arpeggioScaleOffset(c.scale, c.degree), c.semitones) << c.scale << " " << c.degree;
    // Extreme degrees saturate instead of overflowing.
    EXPECT_GT(arpeggioScaleOffset(30, 2147483647), 0);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_LT(arpeggioScaleOffset(30, -2147483647 - 1), 0);
}

class ArpeggiatorTest : public ::testing::Test
{
protected:
    Arpeggiator arp;
    Pattern pattern;
    EventLog log;

    // Renders one block. The log is passed as the context pointer that EventLog::record casts
    // back, so the two arguments must stay paired.
    void run(int samples, double tempo = 120.0) { arp.render(pattern, samples, kRate, tempo, &EventLog::record, &log); }
};

// The rate position sets the gate between a quarter of a step and a full step: 0.0 gives 1500 of
// 6000 samples, 0.5 gives 0.625 x 6000 = 3750, and 1.0 gives 6000.
TEST_F(ArpeggiatorTest, SynthArpCyclesHeldKeysInSixteenthsWithRateSetGate)
{
    struct Case
    {
        float rate;
        int releaseAfter; // samples from trigger to release
    };
    for (const Case c : { Case { 0.0f, 1500 }, Case { 0.5f, 3750 }, Case { 1.0f, 6000 } })
    {
        SCOPED_TRACE(c.rate);
        // Both are replaced for each case, otherwise phase, held keys and old events would carry
        // over from the case before.
        arp = Arpeggiator {};
        log = {};
        arp.setPart(9);
        // The higher key is pressed first, so the expected 60, 64 shows that the cycle follows
        // pitch and not the order of pressing.
        arp.setHeldNote(64, true);
        arp.setHeldNote(60, true);
        arp.setPositions(c.rate, 0.5f);
        arp.setTouch(true, false);
        // Four steps of 6000 samples. A fifth step would start at offset 24000, which is already
        // outside the block.
        run(24000);
        const auto triggers = log.ofType(EventType::Trigger, 9);
        EXPECT_EQ(notesOf(triggers), (std::vector<int> { 60, 64, 60, 64 }));
        EXPECT_EQ(log.offsets(EventType::Trigger, 9), (std::vector<int> { 0, 6000, 12000, 18000 }));
        const auto releases = log.offsets(EventType::Release, 9);
        ASSERT_FALSE(releases.empty());
        EXPECT_EQ(releases[0], c.releaseAfter);
    }
    // A full-length gate ends at the next step: release first, then the new note.
    ASSERT_GE(log.events.size(), 3u);
    // The log still holds the last case of the loop, the one with rate 1.0, so these checks depend
    // on the order of the cases.
    EXPECT_EQ(log.events[1].type, EventType::Release);
    EXPECT_EQ(log.events[2].type, EventType::Trigger);
    EXPECT_EQ(log.events[2].offset, 6000);
}

// In row 1, degree +8 is one octave plus one degree, 12 + 2 = 14 semitones, which gives 48 + 14 =
// 62. Row 30 moves a full octave per degree, so -8 would reach 48 - 96 = -48 and is clamped.
TEST_F(ArpeggiatorTest, WithoutKeysTheCentreNoteIsShiftedByTheScaleDegree)
{
    struct Case
    {
        int scale;
        float pitch;
        int note;
    };
    // Centre note 48 on S2; pitch 1.0 is degree +8, 0.0 is -8, 0.53 rounds to +0.
    const std::vector<Case> cases = {
        { 0, 1.0f, 56 },  { 0, 0.0f, 40 }, { 1, 1.0f, 62 },
        { 1, 0.53f, 48 }, { 30, 0.0f, 0 }, // eight octaves down clamps to note 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.pitch);
        arp = Arpeggiator {};
        log = {};
        pattern.setArpCenterNote(10, 48);
        pattern.setArpScale(c.scale);
        arp.setPart(10);
        arp.setPositions(0.0f, c.pitch);
        arp.setTouch(true, false);
        run(12000);
        EXPECT_EQ(notesOf(log.ofType(EventType::Trigger)), (std::vector<int> { c.note, c.note }));
    }
}

// On a drum part the rate position picks the retrigger interval, from a quarter note at 0.0 down
// to a 32nd at the top. Positions 0.99 and 1.0 must share the shortest interval, so the end of the
// range does not open a further speed.
TEST_F(ArpeggiatorTest, DrumArpRetriggersAtTheRateControlsSpeed)
{
    struct Case
    {
        float rate;
        int interval;
    };
    for (const Case c : { Case { 0.0f, 24000 }, Case { 0.25f, 12000 }, Case { 0.5f, 6000 }, Case { 0.99f, 3000 },
                          Case { 1.0f, 3000 } })
    {
        SCOPED_TRACE(c.rate);
        arp = Arpeggiator {};
        log = {};
        arp.setPart(2);
        arp.setPositions(c.rate, 0.9f); // pitch does nothing on drums
        arp.setTouch(true, false);
        run(48000);
        const auto triggers = log.ofType(EventType::Trigger, 2);
        // The size must match before the loop compares offsets. A hit due at 48000 belongs to the
        // next block, so an interval of 24000 gives exactly two.
        ASSERT_EQ(triggers.size(), static_cast<std::size_t>(48000 / c.interval));
        for (std::size_t i = 0; i < triggers.size(); ++i)
        {
            EXPECT_EQ(triggers[i].offset, static_cast<int>(i) * c.interval);
            EXPECT_EQ(triggers[i].note, 60);
        }
        EXPECT_TRUE(log.ofType(EventType::Release).empty());
    }
}

// The positions are chosen so that a missing swap shows: the ribbon as rate and the slider as
// pitch would give note 52 with a full 6000-sample gate.
TEST_F(ArpeggiatorTest, RateControlOneSwapsRibbonAndSlider)
{
    pattern.setArpCenterNote(9, 60);
    arp.setPart(9);
    arp.setRateControl(1);
    arp.setPositions(1.0f, 0.0f); // ribbon: pitch +8; slider: shortest gate
    arp.setTouch(true, false);
    run(6000);
    EXPECT_EQ(notesOf(log.ofType(EventType::Trigger)), (std::vector<int> { 68 }));
    EXPECT_EQ(log.offsets(EventType::Release), (std::vector<int> { 1500 }));
}

TEST_F(ArpeggiatorTest, TouchReleaseTouchPlaysAtOnceAfterReleasingTheNote)
{
    arp.setPart(9);
    // The full-step gate keeps the note sounding at sample 4000, so there is something to release
    // when the touch ends.
    arp.setPositions(1.0f, 0.5f);
    arp.setTouch(true, false);
    run(4000);
    // Both changes happen between two renders. The next block must still emit the release that is
    // owed, and emit it before the new trigger at the same offset.
    arp.setTouch(false, false);
    arp.setTouch(true, false);
    log = {};
    run(10);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].type, EventType::Release);
    EXPECT_EQ(log.events[0].offset, 0);
    EXPECT_EQ(log.events[1].type, EventType::Trigger);
    EXPECT_EQ(log.events[1].offset, 0);

    // Touching again with phase kept continues the running step instead.
    log = {};
    arp.setTouch(false, false);
    arp.setTouch(true, true);
    // The old note is released, but no trigger follows because the kept phase is still inside the
    // running step.
    run(10);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].type, EventType::Release);
}

TEST_F(ArpeggiatorTest, ReleasingTheTouchOrChangingPartReleasesTheSoundingNote)
{
    arp.setPart(9);
    arp.setTouch(true, false);
    run(100);
    EXPECT_TRUE(arp.setPart(11));
    // Part 14 is refused, and the part chosen before stays selected.
    EXPECT_FALSE(arp.setPart(14));
    EXPECT_EQ(arp.part, 11);
    log = {};
    run(1);
    const auto releases = log.ofType(EventType::Release);
    ASSERT_EQ(releases.size(), 1u);
    // The release names the part that started the note, not the one selected now.
    EXPECT_EQ(releases[0].part, 9);

    log = {};
    // The block must end with a note sounding, since the check after the touch ends expects
    // exactly one release.
    run(6000); // the new part plays its own steps
    EXPECT_FALSE(log.ofType(EventType::Trigger, 11).empty());
    arp.setTouch(false, false);
    log = {};
    run(6000);
    ASSERT_EQ(log.events.size(), 1u); // one release, no more notes
    EXPECT_EQ(log.events[0].type, EventType::Release);
    EXPECT_EQ(log.events[0].part, 11);
}

// No render separates the part change from the end of the touch, so the release has to go to part
// 9 although part 12 is already selected.
TEST_F(ArpeggiatorTest, PartChangeThenTouchOffInOneBlockReleasesTheSoundingPart)
{
    arp.setPart(9);
    arp.setTouch(true, false);
    run(100);
    arp.setPart(12);
    arp.setTouch(false, false);
    log = {};
    run(6000);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].type, EventType::Release);
    EXPECT_EQ(log.events[0].part, 9);
}

TEST_F(ArpeggiatorTest, HeldNotesAndRephase)
{
    EXPECT_EQ(arp.heldNoteAt(0), -1);
    EXPECT_FALSE(arp.setHeldNote(128, true));
    arp.setHeldNote(72, true);
    arp.setHeldNote(50, true);
    arp.setHeldNote(72, true); // already held: no change
    EXPECT_EQ(arp.heldCount, 2);
    EXPECT_EQ(arp.heldNoteAt(0), 50);
    // The index wraps around the number of held notes: with two notes, 3 and -1 both become 1.
    // With no notes the result is -1.
    EXPECT_EQ(arp.heldNoteAt(3), 72);
    EXPECT_EQ(arp.heldNoteAt(-1), 72);

    arp.setPart(9);
    arp.setTouch(true, false);
    // One sample more than a step, so the second trigger at offset 6000 is included.
    run(6001);
    EXPECT_EQ(notesOf(log.ofType(EventType::Trigger)), (std::vector<int> { 50, 72 }));
    arp.rephase(); // a transport jump restarts the cycle at once
    EXPECT_TRUE(arp.touching);
    log = {};
    run(1);
    EXPECT_EQ(notesOf(log.ofType(EventType::Trigger)), (std::vector<int> { 50 }));

    // Unlike ending the touch, a reset drops the sounding note without emitting a Release, and it
    // ends the touch as well.
    arp.reset();
    log = {};
    run(6000);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ArpeggiatorTest, BadArgumentsAndPositionsAreHarmless)
{
    arp.setPart(9);
    arp.setTouch(true, false);
    // Zero tempo, zero sample rate, zero samples and a missing callback each make render emit
    // nothing. The touch survives them, so the valid one-sample run at the end still triggers its
    // first note.
    arp.render(pattern, 100, kRate, 0.0, &EventLog::record, &log);
    arp.render(pattern, 100, 0.0, 120.0, &EventLog::record, &log);
    arp.render(pattern, 0, kRate, 120.0, &EventLog::record, &log);
    arp.render(pattern, 100, kRate, 120.0, nullptr, &log);
    EXPECT_TRUE(log.events.empty());

    arp.setPositions(-3.0f, 7.0f);
    EXPECT_EQ(arp.positions[0], 0.0f);
    EXPECT_EQ(arp.positions[1], 1.0f);
    arp.rateControl = 9; // any nonzero value means the slider
    run(1);
    // The slider is now the rate, so the ribbon at 0.0 sets the pitch: degree -8 from the default
    // centre note 60 gives 52.
    EXPECT_EQ(notesOf(log.ofType(EventType::Trigger)), (std::vector<int> { 52 }));
}
