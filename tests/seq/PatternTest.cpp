/*
 * Checks the pattern's editing, recording and motion functions through their return values and the
 * state they leave behind. A part stores its steps in pages of 16 slots, while the timeline counts
 * only the first lastStep slots of the first length pages. Recording, ties and moving work along
 * the timeline, whereas setStep and setMotion take storage indices. Refused calls return false and
 * must leave the pattern unchanged, which the tests show by comparing it with a copy or with a new
 * pattern.
 */
#include "seq/Pattern.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using kiv::seq::Beat;
using kiv::seq::MotionMode;
using kiv::seq::Pattern;
using kiv::seq::Step;

namespace
{

// Returns a reference into the pattern without checking the range, so the pattern must outlive its
// use.
const Step& stepOf(const Pattern& p, int part, int s)
{
    return p.steps[std::size_t(part)][std::size_t(s)];
}

// A layout with gaps: the timeline has 24 steps, held in slots 0 to 11 and 16 to 27. It reveals
// code that confuses timeline and storage indices.
Pattern twoPagesOfTwelve()
{
    Pattern p;
    p.setLength(2);
    p.setLastStep(12);
    return p;
}

} // namespace

TEST(Pattern, NewPatternHasTheDefaultLayoutAndEmptySteps)
{
    const Pattern p;
    EXPECT_EQ(p.length, 1);
    EXPECT_EQ(p.lastStep, 16);
    EXPECT_EQ(p.beat, Beat::Sixteenth);
    EXPECT_EQ(p.swing, 50);
    EXPECT_EQ(p.rollType, 2);
    EXPECT_EQ(p.arpScale, 0);
    EXPECT_DOUBLE_EQ(p.tempo, 120.0);
    for (int part = 0; part < kiv::seq::kTracks; ++part)
    {
        EXPECT_TRUE(p.swingParts[std::size_t(part)]);
        EXPECT_FALSE(p.rollParts[std::size_t(part)]);
        // The values are trigger, note, gate and tie. The gate is a percentage of a step, so 75
        // ends the note after three quarters of it.
        for (const Step& s : p.steps[std::size_t(part)])
            ASSERT_EQ(s, (Step{0, 60, 75, 0}));
    }
    for (auto note : p.arpCenterNotes)
        EXPECT_EQ(note, 60);
    for (const auto& m : p.motions)
    {
        EXPECT_EQ(m.used, 0);
        EXPECT_EQ(m.mode, MotionMode::Smooth);
        // -1 marks a slot step without a value, since 0 is a valid motion value.
        for (auto v : m.values)
            ASSERT_EQ(v, -1);
    }
    // Pins the size, so a field that makes each step larger is noticed here.
    EXPECT_EQ(sizeof(Step), 6u);
}

TEST(Pattern, BeatSetsStepLengthAndStepsPerPage)
{
    struct Case { Beat beat; double quarters; int lastStep; };
    const Case cases[] = {
        {Beat::Sixteenth, 0.25, 16},
        {Beat::ThirtySecond, 0.125, 16},
        {Beat::EighthTriplet, 1.0 / 3.0, 12},
        {Beat::SixteenthTriplet, 1.0 / 6.0, 12},
    };
    for (const Case& c : cases)
    {
        Pattern p;
        // Set to an unusual value first, so that the reset of lastStep by setBeat becomes visible.
        // The triplet beats give 12 steps per page and the others 16.
        p.setLastStep(5);
        ASSERT_TRUE(p.setBeat(c.beat));
        EXPECT_DOUBLE_EQ(p.stepQuarters(), c.quarters);
        EXPECT_EQ(p.lastStep, c.lastStep);
    }

    Pattern p;
    EXPECT_FALSE(p.setBeat(static_cast<Beat>(4)));
    EXPECT_EQ(p, Pattern{});
    // Written directly because setBeat would refuse it. An unknown beat is read as a sixteenth,
    // which keeps the step length usable as a divisor.
    p.beat = static_cast<Beat>(9);  // as a stray stored value
    EXPECT_DOUBLE_EQ(p.stepQuarters(), 0.25);
}

// A timeline step is split by lastStep and put together again with 16 slots per page: step 23 is
// page 1, step 11, so slot 16 + 11 = 27.
TEST(Pattern, TimelineAndStorageIndicesMapBothWays)
{
    const Pattern p = twoPagesOfTwelve();
    EXPECT_EQ(p.timelineLength(), 24);

    struct Case { int timeline; int storage; };
    const Case mapped[] = {{0, 0}, {11, 11}, {12, 16}, {23, 27}};
    for (const Case& c : mapped)
    {
        EXPECT_EQ(p.storageIndex(c.timeline), c.storage) << c.timeline;
        EXPECT_EQ(p.timelineIndex(c.storage), c.timeline) << c.storage;
    }
    for (int t : {-1, 24, 1000})
        EXPECT_EQ(p.storageIndex(t), -1) << t;
    // Slots 12, 14, 15 and 28 lie in the unused ends of the two pages, 32 is on a page beyond the
    // length, and 128 is past the storage.
    for (int s : {-1, 12, 14, 15, 28, 32, 128})
        EXPECT_EQ(p.timelineIndex(s), -1) << s;

    // Page 1, step 3 is slot 16 + 3 = 19. Step 12 is refused because this layout plays only steps
    // 0 to 11 of a page.
    EXPECT_EQ(p.pageStep(1, 3), 19);
    EXPECT_EQ(p.pageStep(0, 11), 11);
    EXPECT_EQ(p.pageStep(2, 0), -1);
    EXPECT_EQ(p.pageStep(0, 12), -1);
    EXPECT_EQ(p.pageStep(-1, 0), -1);

    // Every layout: the two mappings are inverse over the whole timeline.
    for (int length = 1; length <= 8; ++length)
        for (int last = 1; last <= 16; ++last)
        {
            // The largest layout, 8 pages of 16, fills all 128 slots.
            Pattern q;
            q.setLength(length);
            q.setLastStep(last);
            for (int t = 0; t < length * last; ++t)
                ASSERT_EQ(q.timelineIndex(q.storageIndex(t)), t) << length << "x" << last;
        }
}

TEST(Pattern, LayoutBeyondStorageGivesAnEmptyTimeline)
{
    Pattern p;
    // Nine pages of 16 would need 144 slots, but there are 128. The timeline then counts as empty,
    // so mapping, recording and moving refuse before they reach a slot outside the array.
    p.length = 9;  // written directly, bypassing setLength
    EXPECT_EQ(p.timelineLength(), 0);
    EXPECT_EQ(p.storageIndex(0), -1);
    EXPECT_FALSE(p.recordAtQuarter(9, 0.0, 60, 100));
    EXPECT_FALSE(p.movePart(0, 1, true));
}

TEST(Pattern, SettersRefuseOutOfRangeValuesAndChangeNothing)
{
    using Op = std::function<bool(Pattern&)>;
    // Most entries use the value next to the permitted range. The part rules differ by function:
    // setNote, setGate, shiftNotes and setArpCenterNote accept only parts 9 to 13, while setStep
    // and clearPart accept 0 to 15.
    const std::vector<std::pair<std::string, Op>> refused = {
        {"length 0", [](Pattern& p) { return p.setLength(0); }},
        {"length 9", [](Pattern& p) { return p.setLength(9); }},
        {"lastStep 0", [](Pattern& p) { return p.setLastStep(0); }},
        {"lastStep 17", [](Pattern& p) { return p.setLastStep(17); }},
        {"swing 49", [](Pattern& p) { return p.setSwing(49); }},
        {"swing 76", [](Pattern& p) { return p.setSwing(76); }},
        {"rollType 1", [](Pattern& p) { return p.setRollType(1); }},
        {"rollType 5", [](Pattern& p) { return p.setRollType(5); }},
        {"arpScale -1", [](Pattern& p) { return p.setArpScale(-1); }},
        {"arpScale 31", [](Pattern& p) { return p.setArpScale(31); }},
        {"centre drum part", [](Pattern& p) { return p.setArpCenterNote(8, 60); }},
        {"centre part 14", [](Pattern& p) { return p.setArpCenterNote(14, 60); }},
        {"centre note 128", [](Pattern& p) { return p.setArpCenterNote(9, 128); }},
        {"step part 16", [](Pattern& p) { return p.setStep(16, 0, true, 60, 100); }},
        {"step part -1", [](Pattern& p) { return p.setStep(-1, 0, true, 60, 100); }},
        {"step 128", [](Pattern& p) { return p.setStep(0, 128, true, 60, 100); }},
        {"step note 128", [](Pattern& p) { return p.setStep(0, 0, true, 128, 100); }},
        {"step gate 24", [](Pattern& p) { return p.setStep(0, 0, true, 60, 24); }},
        {"step gate 12801", [](Pattern& p) { return p.setStep(0, 0, true, 60, 12801); }},
        {"trigger step -1", [](Pattern& p) { return p.setTrigger(0, -1, true); }},
        {"note on drum part", [](Pattern& p) { return p.setNote(0, 0, 61); }},
        {"note on accent part", [](Pattern& p) { return p.setNote(15, 0, 61); }},
        {"note -1", [](Pattern& p) { return p.setNote(9, 0, -1); }},
        {"gate on drum part", [](Pattern& p) { return p.setGate(8, 0, 100); }},
        {"gate 12801", [](Pattern& p) { return p.setGate(13, 0, 12801); }},
        {"rest step 128", [](Pattern& p) { return p.recordRest(0, 128); }},
        {"shift drum part", [](Pattern& p) { return p.shiftNotes(0, 1); }},
        {"shift 25", [](Pattern& p) { return p.shiftNotes(9, 25); }},
        {"shift -25", [](Pattern& p) { return p.shiftNotes(9, -25); }},
        {"clear part 16", [](Pattern& p) { return p.clearPart(16); }},
        {"move part 16", [](Pattern& p) { return p.movePart(16, 1, true); }},
    };
    for (const auto& [name, op] : refused)
    {
        // A new pattern for each entry, so a partial write by one refused call cannot hide behind
        // another.
        Pattern p;
        EXPECT_FALSE(op(p)) << name;
        EXPECT_EQ(p, Pattern{}) << name;
    }

    Pattern p;
    // The accepted ends of the same ranges.
    EXPECT_TRUE(p.setLength(8));
    EXPECT_TRUE(p.setLastStep(1));
    EXPECT_TRUE(p.setSwing(75));
    EXPECT_TRUE(p.setRollType(4));
    EXPECT_TRUE(p.setArpScale(30));
    EXPECT_TRUE(p.setArpCenterNote(13, 127));
    // Centre notes exist only for parts 9 to 13 and are stored from index 0, so part 13 is index
    // 4.
    EXPECT_EQ(p.arpCenterNotes[4], 127);
    // setStep takes a note and a gate on a drum part too, although setNote and setGate refuse that
    // part.
    EXPECT_TRUE(p.setStep(0, 127, true, 0, 12800));
    EXPECT_EQ(stepOf(p, 0, 127), (Step{1, 0, 12800, 0}));
    EXPECT_TRUE(p.setNote(9, 3, 72));
    EXPECT_TRUE(p.setGate(9, 3, 25));
    // setNote and setGate leave the trigger alone, so an edited step stays silent until it is
    // triggered.
    EXPECT_EQ(stepOf(p, 9, 3), (Step{0, 72, 25, 0}));
}

TEST(Pattern, StepWritesClearATie)
{
    Pattern p;
    // The note on step 0 is needed first, as recordTie refuses a step with nothing to continue.
    p.setStep(9, 0, true, 60, 75);
    ASSERT_TRUE(p.recordTie(9, 1));
    ASSERT_EQ(stepOf(p, 9, 1).tie, 1);
    p.setTrigger(9, 1, true);
    // The step keeps its own note and gate. The tie marked it as a continuation of step 0, and the
    // trigger makes it a note of its own.
    EXPECT_EQ(stepOf(p, 9, 1), (Step{1, 60, 75, 0}));

    // Step 1 is a triggered note by now, so step 2 can be tied to it.
    ASSERT_TRUE(p.recordTie(9, 2));
    p.setStep(9, 2, false, 61, 80);
    EXPECT_EQ(stepOf(p, 9, 2), (Step{0, 61, 80, 0}));

    ASSERT_TRUE(p.recordTie(9, 2));
    p.recordRest(9, 2);
    EXPECT_EQ(stepOf(p, 9, 2).tie, 0);
    EXPECT_EQ(stepOf(p, 9, 2).trigger, 0);
}

// The quarter is divided by the step length, rounded and wrapped into the timeline. For example
// 3.87 / 0.25 = 15.48 gives step 15, but 3.9 / 0.25 = 15.6 rounds to 16 and wraps to 0.
TEST(Pattern, RecordAtQuarterLandsOnTheNearestStepAndWraps)
{
    struct Case { int length; int lastStep; Beat beat; double quarter; int storage; };
    const Case cases[] = {
        {1, 16, Beat::Sixteenth, 0.0, 0},
        {1, 16, Beat::Sixteenth, 0.12, 0},
        {1, 16, Beat::Sixteenth, 0.13, 1},
        {1, 16, Beat::Sixteenth, 3.87, 15},
        {1, 16, Beat::Sixteenth, 3.9, 0},     // nearest boundary is the pattern end
        {1, 16, Beat::Sixteenth, 4.5, 2},     // past the end wraps to the start
        {1, 16, Beat::Sixteenth, 100.25, 1},
        {1, 16, Beat::Sixteenth, -0.25, 15},  // negative remainders wrap upward
        {1, 16, Beat::Sixteenth, -4.0, 0},
        {2, 12, Beat::Sixteenth, 3.0, 16},    // timeline 12 is page 1, step 0
        {2, 12, Beat::Sixteenth, 6.0, 0},
        {1, 16, Beat::ThirtySecond, 0.125, 1},
        {1, 16, Beat::ThirtySecond, 2.0, 0},
    };
    for (const Case& c : cases)
    {
        Pattern p;
        p.setLength(c.length);
        // The beat must be set before lastStep, because setBeat overwrites lastStep. In the other
        // order the 2 x 12 cases would run with 16 steps per page.
        p.setBeat(c.beat);
        p.setLastStep(c.lastStep);
        ASSERT_TRUE(p.recordAtQuarter(9, c.quarter, 64, 150)) << c.quarter;
        // Looks at each storage slot, including those outside the timeline, so a second or
        // misplaced write is found too.
        for (int s = 0; s < kiv::seq::kMaxSteps; ++s)
        {
            const Step expected = s == c.storage ? Step{1, 64, 150, 0} : Step{};
            ASSERT_EQ(stepOf(p, 9, s), expected) << "quarter " << c.quarter << " step " << s;
        }
    }

    Pattern p;
    p.setLastStep(12);
    p.setBeat(Beat::EighthTriplet);
    // A step lasts a third of a quarter here, so quarter 1.0 lands on step 3.
    ASSERT_TRUE(p.recordAtQuarter(0, 1.0, 60, 75));  // three eighth triplets per quarter
    EXPECT_EQ(stepOf(p, 0, 3).trigger, 1);
}

TEST(Pattern, RecordAtQuarterRefusesBadArgumentsAndSurvivesFarQuarters)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Infinities and NaN have no place on the timeline and are refused without a write.
    for (double q : {nan, inf, -inf})
    {
        Pattern p;
        EXPECT_FALSE(p.recordAtQuarter(0, q, 60, 75));
        EXPECT_EQ(p, Pattern{});
    }
    Pattern p;
    EXPECT_FALSE(p.recordAtQuarter(16, 0.0, 60, 75));
    EXPECT_FALSE(p.recordAtQuarter(0, 0.0, 128, 75));
    EXPECT_FALSE(p.recordAtQuarter(0, 0.0, 60, 24));
    EXPECT_EQ(p, Pattern{});

    // These quarters are finite but give step numbers far outside the integer types, and
    // converting such a double to an integer is undefined in C++. The return value is left open;
    // the test only asks that no more than one step is triggered.
    for (double q : {1e300, -1e300, std::numeric_limits<double>::max(), 1e18 + 0.25})
    {
        Pattern far;
        far.recordAtQuarter(14, q, 60, 75);
        int triggered = 0;
        for (const Step& s : far.steps[14])
            triggered += s.trigger;
        EXPECT_LE(triggered, 1) << q;
    }
}

// The gate is the hold divided by the step length, in percent, rounded and clamped to 25 to 12800.
// A hold of 0.1 quarter on sixteenths is 40, one of 0.01 would be 4 and becomes 25, and one of 100
// quarters would be 40000 and becomes 12800. The start alone decides the step.
TEST(Pattern, RecordHeldAtQuarterTurnsTheHoldIntoAGate)
{
    struct Case { Beat beat; double start; double end; int gate; int storage; };
    const Case cases[] = {
        {Beat::Sixteenth, 0.0, 0.1, 40, 0},
        {Beat::Sixteenth, 0.0, 100.0, 12800, 0},
        {Beat::Sixteenth, 0.0, 0.01, 25, 0},
        {Beat::Sixteenth, 0.0, 0.15625, 63, 0},  // 62.5 rounds away from zero
        {Beat::Sixteenth, 0.5, 1.0, 200, 2},
        {Beat::ThirtySecond, 0.25, 0.5, 200, 2},
    };
    for (const Case& c : cases)
    {
        Pattern p;
        p.setBeat(c.beat);
        ASSERT_TRUE(p.recordHeldAtQuarter(10, c.start, c.end, 70)) << c.end;
        // The cast is needed because braces do not allow an int variable to be narrowed to the
        // 16-bit gate.
        EXPECT_EQ(stepOf(p, 10, c.storage), (Step{1, 70, std::uint16_t(c.gate), 0})) << c.end;
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Bad { int part; double start; double end; int note; };
    // The part must be 9 to 13, the start must not be negative, the end must be finite and after
    // the start, and the note must be at most 127.
    const Bad bad[] = {
        {0, 0.0, 1.0, 60},    // drum part
        {14, 0.0, 1.0, 60},   // accent part
        {9, -0.1, 1.0, 60},
        {9, 1.0, 1.0, 60},
        {9, 2.0, 1.0, 60},
        {9, nan, 1.0, 60},
        {9, 0.0, nan, 60},
        {9, 0.0, std::numeric_limits<double>::infinity(), 60},
        {9, 0.0, 1.0, 128},
    };
    for (const Bad& b : bad)
    {
        Pattern p;
        EXPECT_FALSE(p.recordHeldAtQuarter(b.part, b.start, b.end, b.note));
        EXPECT_EQ(p, Pattern{});
    }
}

// A tie does not start a note. It walks back over earlier ties to the triggered step and adds one
// step, 100, to its gate: 75 becomes 175 and then 275. The tied steps keep their own note and
// gate.
TEST(Pattern, RecordTieLengthensTheNoteBeingTied)
{
    Pattern p;
    p.setStep(9, 4, true, 65, 75);
    ASSERT_TRUE(p.recordTie(9, 5));
    ASSERT_TRUE(p.recordTie(9, 6));
    EXPECT_EQ(stepOf(p, 9, 4), (Step{1, 65, 275, 0}));
    EXPECT_EQ(stepOf(p, 9, 5), (Step{0, 60, 75, 1}));
    EXPECT_EQ(stepOf(p, 9, 6), (Step{0, 60, 75, 1}));

    Pattern longNote;
    // 12750 + 100 would pass the limit, so the gate stops at 12800. Further ties are still
    // accepted and marked.
    longNote.setStep(11, 0, true, 60, 12750);
    ASSERT_TRUE(longNote.recordTie(11, 1));
    EXPECT_EQ(stepOf(longNote, 11, 0).gate, 12800);
    ASSERT_TRUE(longNote.recordTie(11, 2));
    EXPECT_EQ(stepOf(longNote, 11, 0).gate, 12800);

    // Across a page boundary of a 2 x 12 pattern: timeline 11 is storage 11, 12 is 16.
    Pattern paged = twoPagesOfTwelve();
    paged.setStep(13, 11, true, 60, 100);
    // The step before slot 16 is timeline step 11 in slot 11. Looking in slot 15 would find the
    // unused end of page 0 and refuse the tie.
    ASSERT_TRUE(paged.recordTie(13, 16));
    EXPECT_EQ(stepOf(paged, 13, 11).gate, 200);
    EXPECT_EQ(stepOf(paged, 13, 16).tie, 1);
}

TEST(Pattern, RecordTieRefusesWithoutANoteToContinue)
{
    struct Case { const char* name; int part; int step; };
    Pattern base = twoPagesOfTwelve();
    base.setStep(9, 0, true, 60, 75);
    base.setStep(9, 2, false, 60, 75);  // a rest after the note
    // Gives the drum part a note to continue, so the refusal in its case comes from the part and
    // not from a missing note.
    base.setStep(0, 0, true, 60, 75);
    const Case cases[] = {
        {"first timeline step", 9, 0},
        {"after a rest", 9, 3},
        {"drum part", 0, 1},
        {"accent part", 14, 1},
        {"step beyond lastStep", 9, 12},
        {"page beyond length", 9, 32},
        {"step 128", 9, 128},
        {"negative step", 9, -1},
    };
    for (const Case& c : cases)
    {
        // Step 0 is refused because a tie does not reach back from the start of the timeline to
        // its end.
        Pattern p = base;
        EXPECT_FALSE(p.recordTie(c.part, c.step)) << c.name;
        EXPECT_EQ(p, base) << c.name;
    }

    // A run of ties with no note before it.
    Pattern p;
    // Set directly, since recordTie would not create a tie without a note. The walk back has to
    // stop at the start of the timeline.
    p.steps[9][0].tie = 1;
    p.steps[9][1].tie = 1;
    const Pattern before = p;
    EXPECT_FALSE(p.recordTie(9, 2));
    EXPECT_EQ(p, before);
}

// The shift covers all slots, triggered or not, and stops at 0 and 127. It cannot always be
// undone: 120 shifted by 24 becomes 127, and shifting back gives 103.
TEST(Pattern, ShiftNotesClampsEveryNoteOfThePart)
{
    Pattern p;
    p.setNote(9, 0, 120);
    p.setNote(9, 1, 10);
    p.setNote(9, 127, 100);  // outside the played range, still shifted
    ASSERT_TRUE(p.shiftNotes(9, 24));
    EXPECT_EQ(stepOf(p, 9, 0).note, 127);
    EXPECT_EQ(stepOf(p, 9, 1).note, 34);
    EXPECT_EQ(stepOf(p, 9, 127).note, 124);
    EXPECT_EQ(stepOf(p, 9, 50).note, 84);
    EXPECT_EQ(stepOf(p, 10, 0).note, 60);

    Pattern q;
    q.setNote(12, 1, 10);
    ASSERT_TRUE(q.shiftNotes(12, -24));
    EXPECT_EQ(stepOf(q, 12, 1).note, 0);
    EXPECT_EQ(stepOf(q, 12, 0).note, 36);
}

TEST(Pattern, SetMotionAllocatesSlotsInOrderAndReusesThem)
{
    Pattern p;
    // Erasing where no slot exists succeeds and must not take a slot.
    EXPECT_TRUE(p.setMotion(3, 10, MotionMode::Smooth, 5, -1));  // erasing nothing
    EXPECT_EQ(p, Pattern{});

    ASSERT_TRUE(p.setMotion(3, 10, MotionMode::Smooth, 5, 100));
    EXPECT_EQ(p.findMotionSlot(3, 10), 0);
    EXPECT_EQ(p.motionValue(3, 10, 5), 100);
    EXPECT_EQ(p.motionValue(3, 10, 6), -1);
    EXPECT_EQ(p.motionValue(3, 11, 5), -1);

    // A value of 0 counts as stored data, so this call takes the next slot, even with the mode
    // Off.
    ASSERT_TRUE(p.setMotion(18, 0, MotionMode::Off, 0, 0));
    EXPECT_EQ(p.findMotionSlot(18, 0), 1);
    // The mode belongs to the slot and not to the single step, so it now also applies to the value
    // stored at step 5.
    ASSERT_TRUE(p.setMotion(3, 10, MotionMode::OnTrigger, 7, 20));  // same slot, new mode
    EXPECT_EQ(p.motions[0].mode, MotionMode::OnTrigger);
    EXPECT_EQ(p.motionValue(3, 10, 5), 100);
    EXPECT_EQ(p.motionValue(3, 10, 7), 20);
    ASSERT_TRUE(p.setMotion(3, 10, MotionMode::OnTrigger, 7, -1));
    EXPECT_EQ(p.motionValue(3, 10, 7), -1);
    EXPECT_EQ(p.findMotionSlot(3, 10), 0);  // slot stays in use

    // A freed slot is taken again first.
    ASSERT_TRUE(p.clearMotion(3, 10));
    EXPECT_EQ(p.motions[0], kiv::seq::MotionSlot{});
    // Slot 1 is still taken by target 18, so the new pair goes into the lowest free slot and not
    // behind the last used one.
    ASSERT_TRUE(p.setMotion(5, 1, MotionMode::Smooth, 0, 1));
    EXPECT_EQ(p.findMotionSlot(5, 1), 0);

    // Steps, targets and parameters outside their ranges read as -1, the same answer as for no
    // value.
    for (int out : {-1, 128})
        EXPECT_EQ(p.motionValue(5, 1, out), -1);
    EXPECT_EQ(p.motionValue(19, 1, 0), -1);
    EXPECT_EQ(p.motionValue(5, 128, 0), -1);
}

TEST(Pattern, SetMotionFailsWhenAllSlotsAreInUse)
{
    Pattern p;
    // The second argument differs on each pass, so each call needs a slot of its own until none is
    // left.
    for (int i = 0; i < kiv::seq::kMotionSlots; ++i)
        ASSERT_TRUE(p.setMotion(i % kiv::seq::kMotionTargets, i, MotionMode::Smooth, 0, i));
    const Pattern full = p;
    EXPECT_FALSE(p.setMotion(0, 100, MotionMode::Smooth, 0, 1));
    EXPECT_EQ(p, full);
    EXPECT_TRUE(p.setMotion(0, 0, MotionMode::Smooth, 1, 2));  // existing slot still writable
    // Succeeds although the slots are full, because erasing a value that does not exist needs no
    // slot.
    EXPECT_TRUE(p.setMotion(0, 100, MotionMode::Smooth, 0, -1));
}

TEST(Pattern, MotionOperationsRefuseBadArguments)
{
    Pattern p;
    p.setMotion(2, 2, MotionMode::Smooth, 0, 50);
    const Pattern base = p;
    const auto badMode = static_cast<MotionMode>(3);
    EXPECT_FALSE(p.setMotion(19, 0, MotionMode::Smooth, 0, 1));
    EXPECT_FALSE(p.setMotion(-1, 0, MotionMode::Smooth, 0, 1));
    EXPECT_FALSE(p.setMotion(0, 128, MotionMode::Smooth, 0, 1));
    EXPECT_FALSE(p.setMotion(0, 0, badMode, 0, 1));
    // The pair 2, 2 already has a slot, so this shows that the mode is checked for existing slots
    // as well.
    EXPECT_FALSE(p.setMotion(2, 2, badMode, 0, 1));
    EXPECT_FALSE(p.setMotion(0, 0, MotionMode::Smooth, 128, 1));
    EXPECT_FALSE(p.setMotion(0, 0, MotionMode::Smooth, 0, 128));
    // -1 erases a value; other negative numbers are refused.
    EXPECT_FALSE(p.setMotion(2, 2, MotionMode::Smooth, 0, -2));
    // setMotionMode and clearMotion need an existing slot, whereas clearMotions only needs a valid
    // target.
    EXPECT_FALSE(p.setMotionMode(2, 3, MotionMode::Off));
    EXPECT_FALSE(p.setMotionMode(2, 2, badMode));
    EXPECT_FALSE(p.clearMotion(2, 3));
    EXPECT_FALSE(p.clearMotions(19));
    EXPECT_EQ(p, base);

    EXPECT_TRUE(p.setMotionMode(2, 2, MotionMode::Off));
    EXPECT_EQ(p.motions[0].mode, MotionMode::Off);
    EXPECT_TRUE(p.clearMotions(7));  // nothing to clear is still accepted
}

TEST(Pattern, ClearPartResetsStepsAndMotionButKeepsPartFlags)
{
    Pattern p;
    // Both flags are set to the opposite of their defaults, so a reset by clearPart would show.
    p.rollParts[4] = true;
    p.swingParts[4] = false;
    p.setStep(4, 3, true, 70, 200);
    // Slot 120 lies outside the one-page timeline and must be cleared all the same.
    p.setStep(4, 120, true, 70, 200);
    p.setStep(5, 3, true, 70, 200);
    p.setMotion(4, 1, MotionMode::Smooth, 0, 10);
    p.setMotion(4, 2, MotionMode::Smooth, 0, 10);
    p.setMotion(5, 1, MotionMode::Smooth, 0, 10);

    ASSERT_TRUE(p.clearPart(4));
    for (const Step& s : p.steps[4])
        ASSERT_EQ(s, Step{});
    EXPECT_TRUE(p.rollParts[4]);
    EXPECT_FALSE(p.swingParts[4]);
    EXPECT_EQ(p.findMotionSlot(4, 1), -1);
    EXPECT_EQ(p.findMotionSlot(4, 2), -1);
    // Part 5 has a step and a motion at the same places, which shows that only the chosen part is
    // touched.
    EXPECT_EQ(stepOf(p, 5, 3).trigger, 1);
    EXPECT_EQ(p.motionValue(5, 1, 0), 10);
}

TEST(Pattern, MovePartShiftsAlongTheTimeline)
{
    // Each step gets its own note and gate, so the comparison shows which step arrived where.
    Pattern p;
    for (int s = 0; s < 16; ++s)
        p.setStep(9, s, s % 2 == 0, 40 + s, 100 + s);

    Pattern noWrap = p;
    // A positive amount moves steps later. Without wrapping, the last step is dropped and step 0
    // becomes a default step.
    ASSERT_TRUE(noWrap.movePart(9, 1, false));
    EXPECT_EQ(stepOf(noWrap, 9, 0), Step{});
    for (int s = 1; s < 16; ++s)
        ASSERT_EQ(stepOf(noWrap, 9, s), stepOf(p, 9, s - 1)) << s;

    Pattern wrapped = p;
    ASSERT_TRUE(wrapped.movePart(9, 1, true));
    EXPECT_EQ(stepOf(wrapped, 9, 0), stepOf(p, 9, 15));
    for (int s = 1; s < 16; ++s)
        ASSERT_EQ(stepOf(wrapped, 9, s), stepOf(p, 9, s - 1)) << s;

    struct Case { int amount; bool wrap; };
    // Amounts beyond the timeline are allowed. With wrapping, 17 acts like 1 and -33 like -1, and
    // INT_MIN, a multiple of 16, changes nothing. Without wrapping, 16 or more empties the
    // timeline.
    const Case cases[] = {{-1, true}, {-3, false}, {17, true}, {-33, true}, {16, false}, {INT_MIN, true}, {INT_MAX, false}};
    for (const Case& c : cases)
    {
        Pattern q = p;
        ASSERT_TRUE(q.movePart(9, c.amount, c.wrap));
        for (int i = 0; i < 16; ++i)
        {
            // The source step is computed in long long because subtracting INT_MIN from an int
            // would overflow. The remainder keeps the sign in C++, so 16 is added before the
            // second one: a source of -1 becomes 15.
            long long src = static_cast<long long>(i) - c.amount;
            Step expected{};
            if (c.wrap)
                expected = stepOf(p, 9, int(((src % 16) + 16) % 16));
            else if (src >= 0 && src < 16)
                expected = stepOf(p, 9, int(src));
            ASSERT_EQ(stepOf(q, 9, i), expected) << c.amount << " " << i;
        }
    }

    Pattern zero = p;
    ASSERT_TRUE(zero.movePart(9, 0, false));
    EXPECT_EQ(zero, p);
}

TEST(Pattern, MovePartLeavesStepsOutsideTheTimelineAndMovesMotion)
{
    Pattern p = twoPagesOfTwelve();
    // Markers outside the timeline must stay where they are.
    for (int s : {12, 13, 14, 15, 28, 40, 127})
        p.setStep(9, s, true, 99, 99);
    // Notes at the end of each page: one has to cross the gap between the pages, the other has to
    // leave the timeline.
    p.setStep(9, 11, true, 11, 100);   // timeline 11
    p.setStep(9, 27, true, 23, 100);   // timeline 23, the last
    p.setMotion(9, 7, MotionMode::Smooth, 11, 111);
    p.setMotion(9, 7, MotionMode::Smooth, 27, 123);
    p.setMotion(9, 7, MotionMode::Smooth, 14, 77);  // outside the timeline
    p.setMotion(10, 7, MotionMode::Smooth, 11, 5);  // another part's motion

    Pattern wrapped = p;
    ASSERT_TRUE(wrapped.movePart(9, 1, true));
    // Slot 11 moves to slot 16 and skips the unused slots 12 to 15.
    EXPECT_EQ(stepOf(wrapped, 9, 16).note, 11);  // timeline 11 -> 12
    EXPECT_EQ(stepOf(wrapped, 9, 0).note, 23);   // timeline 23 wraps to 0
    EXPECT_EQ(stepOf(wrapped, 9, 11), Step{});
    // Motion values move by the same mapping as the steps, so they stay with their notes. The
    // values in the gap and those of part 10 stay in place.
    EXPECT_EQ(wrapped.motionValue(9, 7, 16), 111);
    EXPECT_EQ(wrapped.motionValue(9, 7, 0), 123);
    EXPECT_EQ(wrapped.motionValue(9, 7, 11), -1);
    EXPECT_EQ(wrapped.motionValue(9, 7, 14), 77);
    EXPECT_EQ(wrapped.motionValue(10, 7, 11), 5);
    for (int s : {12, 13, 14, 15, 28, 40, 127})
        EXPECT_EQ(stepOf(wrapped, 9, s), (Step{1, 99, 99, 0})) << s;

    Pattern shifted = p;
    ASSERT_TRUE(shifted.movePart(9, 1, false));
    // Without wrapping, the note from timeline step 23 and its motion value are dropped.
    EXPECT_EQ(stepOf(shifted, 9, 0), Step{});
    EXPECT_EQ(shifted.motionValue(9, 7, 0), -1);  // shifted in from outside
    EXPECT_EQ(shifted.motionValue(9, 7, 16), 111);
    EXPECT_EQ(shifted.motionValue(9, 7, 14), 77);
    for (int s : {12, 13, 14, 15, 28, 40, 127})
        EXPECT_EQ(stepOf(shifted, 9, s), (Step{1, 99, 99, 0})) << s;
}
