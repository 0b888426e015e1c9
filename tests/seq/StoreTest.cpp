/*
 * Tests how a store keeps a stored version and a working copy of each pattern, and which calls
 * move data between them. Edits go to the working copy of the selected pattern, write commits
 * them, and select drops them; compare mode plays the stored version and blocks most changes. Most
 * tests start from a few committed, recognisable patterns, make an edit and then check both
 * versions. The last ones cover swapping and cloning, including that a clone shares its patterns
 * with the source until one of them changes.
 */
#include "seq/CloneStore.h"
#include "seq/Store.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using kiv::seq::MotionMode;
using kiv::seq::Pattern;
using kiv::seq::Step;
using kiv::seq::Store;

namespace
{

// A pattern that differs from the default in a way specific to n.
Pattern markedPattern(int n)
{
    // The step alone does not identify n, since it repeats after 128: 72 and 200 both mark step
    // 72. The tempo tells them apart, 132 against 260.
    Pattern p;
    p.setStep(0, n % 128, true, 60, 75);
    p.tempo = 60.0 + n;
    return p;
}

// Commits markedPattern(p) to pattern p for each p given, ending with `selected` selected.
std::unique_ptr<Store> storeWith(std::initializer_list<int> patterns, int selected)
{
    // Each write also selects p, so the next round assigns over the working copy of p. That does
    // no harm, because writing to another number puts p back to its stored version.
    auto store = std::make_unique<Store>();
    for (int p : patterns)
    {
        store->editPattern() = markedPattern(p);
        store->write(p);
    }
    store->select(selected);
    return store;
}

// Checks the rule the store keeps between calls: a pattern that is not selected has a working copy
// equal to its stored version. Only the selected one may differ.
void expectInvariant(const Store& s)
{
    for (int p = 0; p < kiv::seq::kPatterns; ++p)
    {
        if (p == s.current())
            continue;
        ASSERT_EQ(s.editPattern(p), s.storedPattern(p)) << p;
    }
}

} // namespace

TEST(Store, NewStoreHasDefaultPatternsAndIdentitySets)
{
    const Store s;
    EXPECT_EQ(s.current(), 0);
    EXPECT_FALSE(s.isCompare());
    for (int p : { 0, 1, 128, 255 })
    {
        EXPECT_EQ(s.storedPattern(p), Pattern {});
        EXPECT_EQ(s.patternForPlay(p), Pattern {});
    }
    for (int set = 0; set < kiv::seq::kSets; ++set)
        for (int slot = 0; slot < kiv::seq::kSetSlots; ++slot)
            ASSERT_EQ(s.setSlot(set, slot), slot);
    // One step past each end of both indexes; -1 cannot be mistaken for a pattern number.
    for (auto [set, slot] : { std::pair { 8, 0 }, { -1, 0 }, { 0, 16 }, { 0, -1 } })
        EXPECT_EQ(s.setSlot(set, slot), -1);
}

TEST(Store, SelectDropsEditsAndWriteKeepsThem)
{
    Store s;
    s.editPattern().setStep(0, 0, true, 60, 75);
    // Leaving pattern 0 without a write throws the edit away, so coming back finds the stored,
    // still empty version.
    ASSERT_TRUE(s.select(1));
    ASSERT_TRUE(s.select(0));
    EXPECT_EQ(s.editPattern(0), Pattern {});

    s.editPattern().setStep(0, 0, true, 60, 75);
    ASSERT_TRUE(s.write(0));
    ASSERT_TRUE(s.select(1));
    ASSERT_TRUE(s.select(0));
    EXPECT_EQ(s.editPattern(0).steps[0][0].trigger, 1);
    EXPECT_EQ(s.storedPattern(0).steps[0][0].trigger, 1);
    expectInvariant(s);

    // Refused numbers must leave the selection where it was, as the last check confirms.
    EXPECT_FALSE(s.select(256));
    EXPECT_FALSE(s.select(-1));
    EXPECT_FALSE(s.write(256));
    EXPECT_EQ(s.current(), 0);
}

TEST(Store, WriteToAnotherNumberMovesTheEditThere)
{
    auto s = storeWith({ 3 }, 3);
    // Taken by value, so it still shows the old content if the store changes its own.
    const Pattern stored3 = s->storedPattern(3);
    s->editPattern().setStep(5, 5, true, 60, 75);
    const Pattern edited = s->editPattern();

    // Writing pattern 3 to number 7 is a save under another number: 7 gets the edit and becomes
    // selected, while 3 falls back to its stored version.
    ASSERT_TRUE(s->write(7));
    EXPECT_EQ(s->current(), 7);
    EXPECT_EQ(s->storedPattern(7), edited);
    EXPECT_EQ(s->editPattern(7), edited);
    EXPECT_EQ(s->storedPattern(3), stored3);
    EXPECT_EQ(s->editPattern(3), stored3);
    expectInvariant(*s);
}

// While compare is on, the edit is kept but not played, and calls that would change patterns or
// the selection return false.
TEST(Store, CompareRefusesEditsAndPlaysTheStoredVersion)
{
    auto s = storeWith({ 2, 5 }, 2);
    s->editPattern().setStep(1, 1, true, 60, 75);
    const Pattern edited = s->editPattern();
    ASSERT_TRUE(s->compare(true));
    EXPECT_TRUE(s->isCompare());

    // Only the selected pattern can differ between its versions, so it is the one where compare
    // changes what is played.
    EXPECT_EQ(s->patternForPlay(2), s->storedPattern(2));
    EXPECT_NE(s->patternForPlay(2), edited);
    EXPECT_EQ(s->patternForPlay(5), s->editPattern(5));

    // The checks after these calls make sure that a refused call also had no partial effect.
    EXPECT_FALSE(s->select(5));
    EXPECT_FALSE(s->write(5));
    EXPECT_FALSE(s->copyPattern(5, 6));
    EXPECT_FALSE(s->copyPart(5, 0, 1));
    EXPECT_FALSE(s->selectSet(0, 5));
    EXPECT_EQ(s->current(), 2);
    EXPECT_EQ(s->editPattern(2), edited);
    EXPECT_EQ(s->storedPattern(6), Pattern {});
    EXPECT_EQ(s->storedPattern(5), markedPattern(5));

    EXPECT_TRUE(s->assignSet(1, 2, 200)); // the set table stays editable
    EXPECT_EQ(s->setSlot(1, 2), 200);

    ASSERT_TRUE(s->compare(false));
    // The edit has survived compare mode and plays again.
    EXPECT_EQ(s->patternForPlay(2), edited);
}

TEST(Store, OutOfRangePatternNumbersReadAnEmptyPattern)
{
    // Marks both end patterns, so an index clamped to 0 or 255 would return a non-empty pattern
    // and fail.
    auto s = storeWith({ 0, 255 }, 0);
    for (int p : { -1, 256, 100000 })
    {
        EXPECT_EQ(s->patternForPlay(p), Pattern {});
        EXPECT_EQ(s->storedPattern(p), Pattern {});
        EXPECT_EQ(s->editPattern(p), Pattern {});
    }
}

TEST(Store, CopyPatternCopiesTheStoredVersionOnly)
{
    auto s = storeWith({ 4 }, 4);
    s->editPattern().setStep(9, 9, true, 60, 75); // uncommitted
    // The edit at part 9, step 9 is not committed, so pattern 8 must not receive it. Both versions
    // of pattern 8 are replaced, which keeps them equal.
    ASSERT_TRUE(s->copyPattern(4, 8));
    EXPECT_EQ(s->storedPattern(8), markedPattern(4));
    EXPECT_EQ(s->editPattern(8), markedPattern(4));
    EXPECT_EQ(s->editPattern(4).steps[9][9].trigger, 1); // the selected pattern keeps its edit
    EXPECT_FALSE(s->copyPattern(4, 256));
    EXPECT_FALSE(s->copyPattern(-1, 4));
}

TEST(Store, SetsSelectTheirPatterns)
{
    auto s = storeWith({ 40 }, 0);
    ASSERT_TRUE(s->assignSet(7, 15, 40));
    ASSERT_TRUE(s->selectSet(7, 15));
    EXPECT_EQ(s->current(), 40);
    // Slot 2 of set 3 was never assigned and still holds its initial value, pattern 2.
    ASSERT_TRUE(s->selectSet(3, 2));
    EXPECT_EQ(s->current(), 2);

    EXPECT_FALSE(s->assignSet(8, 0, 1));
    EXPECT_FALSE(s->assignSet(0, 16, 1));
    EXPECT_FALSE(s->assignSet(0, 0, 256));
    EXPECT_FALSE(s->assignSet(0, 0, -1));
    // The four refused assignments left the slot alone.
    EXPECT_EQ(s->setSlot(0, 0), 0);
    EXPECT_FALSE(s->selectSet(8, 0));
    EXPECT_EQ(s->current(), 2);
}

// Parts 0 and 9 are of different kinds, so the copy takes over which steps trigger and leaves the
// destination's notes, gates, roll flag and motion as they were.
TEST(Store, CopyPartBetweenDifferentKindsCopiesOnlyTheRhythm)
{
    auto s = storeWith({}, 0);
    Pattern& dst = s->editPattern();
    dst.setStep(0, 0, true, 30, 500);
    dst.setStep(0, 2, true, 30, 500);
    dst.setStep(9, 1, true, 72, 300);
    dst.setStep(9, 2, false, 74, 200);
    // Turns step 2 into a tie and lengthens the note before it by 100, from gate 300 to 400.
    ASSERT_TRUE(dst.recordTie(9, 2));
    dst.rollParts[0] = true;
    dst.setMotion(0, 1, MotionMode::Smooth, 0, 10);

    ASSERT_TRUE(s->copyPart(0, 0, 9));
    const Pattern& p = s->editPattern(0);
    // Triggered like the source, but with the destination's default note 60 and gate 75 instead of
    // 30 and 500.
    EXPECT_EQ(p.steps[9][0], (Step { 1, 60, 75, 0 }));
    EXPECT_EQ(p.steps[9][1], (Step { 0, 72, 400, 0 })); // gate grew by the tie before the copy
    // The source triggers here, so the tie is cleared; a step cannot be both. Note 74 and gate 200
    // stay.
    EXPECT_EQ(p.steps[9][2], (Step { 1, 74, 200, 0 }));
    // The source part has roll on and a motion slot; neither crosses to a different kind.
    EXPECT_FALSE(p.rollParts[9]);
    EXPECT_EQ(p.findMotionSlot(9, 1), -1);

    // Accent parts are compatible only with themselves.
    ASSERT_TRUE(s->copyPart(0, 14, 15));
    EXPECT_EQ(s->editPattern(0).steps[15][1].note, 60);
}

TEST(Store, CopyPartOfTheSameKindCopiesStepsFlagsAndMotion)
{
    auto s = storeWith({}, 5);
    // Source in a stored pattern other than the selected one.
    Pattern src;
    src.setStep(10, 3, true, 80, 250);
    src.rollParts[10] = true;
    src.swingParts[10] = false;
    src.setMotion(10, 4, MotionMode::OnTrigger, 3, 90);
    src.setMotion(10, 6, MotionMode::Smooth, 1, 20);
    // The source has to be committed before 5 is selected again, because selecting would drop it.
    s->select(9);
    s->editPattern() = src;
    s->write(9);
    s->select(5);

    Pattern& dst = s->editPattern();
    // Same parameter as one of the source's slots but with another mode and step, so a merge can
    // be told from a replacement.
    dst.setMotion(12, 4, MotionMode::Smooth, 0, 1); // replaced by the copy
    dst.setMotion(2, 2, MotionMode::Smooth, 0, 2); // untouched

    ASSERT_TRUE(s->copyPart(9, 10, 12));
    const Pattern& p = s->editPattern(5);
    EXPECT_EQ(p.steps[12], src.steps[10]);
    EXPECT_TRUE(p.rollParts[12]);
    EXPECT_FALSE(p.swingParts[12]);
    EXPECT_EQ(p.motionValue(12, 4, 3), 90);
    // The old value at step 0 is gone: the slot was replaced, not merged.
    EXPECT_EQ(p.motionValue(12, 4, 0), -1);
    EXPECT_EQ(p.motions[std::size_t(p.findMotionSlot(12, 4))].mode, MotionMode::OnTrigger);
    EXPECT_EQ(p.motionValue(12, 6, 1), 20);
    EXPECT_EQ(p.motionValue(2, 2, 0), 2);
    // The motion was moved to part 12, with no leftover entry under the source's part number.
    EXPECT_EQ(p.findMotionSlot(10, 4), -1);
    EXPECT_EQ(s->storedPattern(5), Pattern {}); // the edit is not committed
    EXPECT_FALSE(s->copyPart(256, 0, 0));
    EXPECT_FALSE(s->copyPart(0, 16, 0));
    EXPECT_FALSE(s->copyPart(0, 0, -1));
}

// The stored pattern 0 is still empty here, so a copy that read it instead of the working copy
// would bring over nothing.
TEST(Store, CopyPartWithinTheSelectedPatternReadsItsWorkingCopy)
{
    Store s;
    s.editPattern().setStep(3, 7, true, 60, 75);
    s.editPattern().setMotion(3, 1, MotionMode::Smooth, 7, 50);
    ASSERT_TRUE(s.copyPart(0, 3, 4));
    EXPECT_EQ(s.editPattern(0).steps[4][7].trigger, 1);
    EXPECT_EQ(s.editPattern(0).motionValue(4, 1, 7), 50);
    EXPECT_EQ(s.editPattern(0).motionValue(3, 1, 7), 50);

    // Onto itself: nothing is lost.
    const Pattern before = s.editPattern(0);
    // Clearing the destination's motion before reading the source would wipe both here, since they
    // are the same part.
    ASSERT_TRUE(s.copyPart(0, 3, 3));
    EXPECT_EQ(s.editPattern(0).steps, before.steps);
    EXPECT_EQ(s.editPattern(0).motionValue(3, 1, 7), 50);
}

// Motion is copied completely or not at all, while the steps are copied either way.
TEST(Store, CopyPartKeepsOldMotionWhenSlotsRunShort)
{
    // Source part 9 in pattern 1 uses two motion slots.
    Pattern src;
    src.setStep(9, 4, true, 70, 150);
    src.setMotion(9, 1, MotionMode::Smooth, 0, 11);
    src.setMotion(9, 2, MotionMode::Smooth, 0, 12);
    Store s;
    s.select(1);
    s.editPattern() = src;
    s.write(1);
    s.select(0);

    // The destination has 23 of 24 slots in use, none on part 10.
    for (int i = 0; i < 23; ++i)
        ASSERT_TRUE(s.editPattern().setMotion(0, i, MotionMode::Smooth, 0, i));
    const Pattern before = s.editPattern();

    // The copy needs two slots and one is free: 23 + 2 is more than 24. The call still succeeds,
    // but the motion table must stay exactly as it was.
    ASSERT_TRUE(s.copyPart(1, 9, 10));
    EXPECT_EQ(s.editPattern(0).steps[10], src.steps[9]);
    EXPECT_EQ(s.editPattern(0).motions, before.motions);

    // With 22 slots elsewhere and one on part 10, clearing part 10 frees enough for both.
    s.editPattern().clearMotion(0, 0);
    // Now 22 + 1 = 23 slots are in use. Dropping part 10's old slot leaves 22, and 22 + 2 just
    // fits.
    s.editPattern().setMotion(10, 9, MotionMode::Smooth, 0, 1);
    ASSERT_TRUE(s.copyPart(1, 9, 10));
    EXPECT_EQ(s.editPattern(0).findMotionSlot(10, 9), -1);
    EXPECT_EQ(s.editPattern(0).motionValue(10, 1, 0), 11);
    EXPECT_EQ(s.editPattern(0).motionValue(10, 2, 0), 12);
}

// Checks both sides, since a one-way move would fill b but leave the old contents in a.
TEST(Store, SwapExchangesEverything)
{
    auto a = storeWith({ 1, 2 }, 2);
    a->assignSet(0, 0, 99);
    a->compare(true);
    Store b;
    a->swap(b);
    EXPECT_EQ(b.current(), 2);
    EXPECT_TRUE(b.isCompare());
    EXPECT_EQ(b.setSlot(0, 0), 99);
    EXPECT_EQ(b.storedPattern(1), markedPattern(1));
    EXPECT_EQ(a->current(), 0);
    EXPECT_FALSE(a->isCompare());
    EXPECT_EQ(a->storedPattern(1), Pattern {});
}

TEST(Store, CloneIsEqualInEveryPart)
{
    auto s = std::make_unique<Store>();
    // Steps of 17 hit 16 patterns, from 0 to 255, and include 34, which is selected below.
    for (int p = 0; p < kiv::seq::kPatterns; p += 17)
    {
        s->editPattern() = markedPattern(p);
        s->write(p);
    }
    s->assignSet(7, 15, 255);
    s->assignSet(0, 3, 128);
    s->select(34);
    // Makes the working copy of 34 differ from its stored version, so a clone that takes just one
    // of them fails.
    s->editPattern().setMotion(16, 5, MotionMode::Smooth, 2, 3); // uncommitted edit
    s->compare(true);

    const auto clone = kiv::seq::cloneStore(*s);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->current(), 34);
    EXPECT_TRUE(clone->isCompare());
    EXPECT_EQ(clone->sets(), s->sets());
    for (int p = 0; p < kiv::seq::kPatterns; ++p)
    {
        ASSERT_EQ(clone->storedPattern(p), s->storedPattern(p)) << p;
        ASSERT_EQ(clone->editPattern(p), s->editPattern(p)) << p;
        // Depends on the selection and compare flag too, so it tests the copied parts together.
        ASSERT_EQ(clone->patternForPlay(p), s->patternForPlay(p)) << p;
    }

    // Independent of the original afterwards.
    s->compare(false);
    s->editPattern().setStep(0, 0, false, 60, 75);
    EXPECT_TRUE(clone->isCompare());
    EXPECT_EQ(clone->editPattern(34).motionValue(16, 5, 2), 3);
}

// A clone shares every pattern with its source; no later change of the
// source, by any mutator, reaches the clone, and only the patterns a change
// touched stop being shared.
TEST(Store, CloneSharesPatternsAndNoLaterEditOfTheSourceReachesIt)
{
    using Mutation = void (*)(Store&);
    // The lambdas capture nothing, which lets them convert to plain function pointers. The numbers
    // matter: 4 is selected, 9 is a marked source, 40 a marked target and 77 a still empty one.
    const std::pair<const char*, Mutation> mutations[] = {
        { "edit in place", [](Store& s) { s.editPattern().setStep(3, 5, true, 61, 80); } },
        { "assign the working copy", [](Store& s) { s.editPattern() = markedPattern(200); } },
        { "copy part of the same kind", [](Store& s) { s.copyPart(9, 0, 1); } },
        { "copy part within the pattern", [](Store& s) { s.copyPart(s.current(), 0, 2); } },
        { "copy part of another kind", [](Store& s) { s.copyPart(9, 0, 10); } },
        { "copy pattern", [](Store& s) { s.copyPattern(9, 40); } },
        { "write elsewhere", [](Store& s) { s.write(77); } },
        { "select", [](Store& s) { s.select(9); } },
    };
    for (const auto& [name, mutate] : mutations)
    {
        SCOPED_TRACE(name);
        auto source = storeWith({ 4, 9, 40 }, 4);
        source->editPattern().setStep(1, 1, true, 62, 90); // an uncommitted edit
        const auto clone = kiv::seq::cloneStore(*source);
        for (int p = 0; p < kiv::seq::kPatterns; ++p)
        {
            // Equal addresses mean the pattern is shared, not merely equal. as_const makes this a
            // read-only call, since asking for a writable pattern could end the sharing.
            ASSERT_EQ(&std::as_const(*clone).editPattern(p), &std::as_const(*source).editPattern(p)) << p;
            ASSERT_EQ(&clone->storedPattern(p), &source->storedPattern(p)) << p;
        }

        // Snapshots by value: the first 256 entries are the stored patterns, the next 256 the
        // working copies. References would follow a wrongly shared change and hide it. They are on
        // the heap because together they take several megabytes.
        auto before = std::make_unique<Pattern[]>(2 * kiv::seq::kPatterns);
        for (int p = 0; p < kiv::seq::kPatterns; ++p)
        {
            before[std::size_t(p)] = clone->storedPattern(p);
            before[std::size_t(kiv::seq::kPatterns + p)] = std::as_const(*clone).editPattern(p);
        }
        mutate(*source);
        mutate(*source); // a second time, now on patterns the source owns alone

        int stillShared = 0;
        for (int p = 0; p < kiv::seq::kPatterns; ++p)
        {
            ASSERT_EQ(clone->storedPattern(p), before[std::size_t(p)]) << p;
            ASSERT_EQ(std::as_const(*clone).editPattern(p), before[std::size_t(kiv::seq::kPatterns + p)]) << p;
            stillShared += &clone->storedPattern(p) == &source->storedPattern(p) ? 1 : 0;
        }
        // Allows two stored patterns to stop being shared. Copying pattern 9 to 40 replaces one
        // and leaves 255, within the limit of 254; a source that duplicated its whole table would
        // fail.
        EXPECT_GE(stillShared, kiv::seq::kPatterns - 2);
        // The source's selection may have moved to 9 or 77 by now; the clone keeps its own.
        EXPECT_EQ(clone->current(), 4);
    }
}
