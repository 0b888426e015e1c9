// The older store block: layout, the rules of each field, and whole-block refusal.
#include "integration/LegacyStoreReader.h"

#include "integration/LegacyBlockFixture.h"
#include "seq/StoreBlockFixture.h"
#include "seq/StoreCompare.h"
#include "seq/StorePatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace kiv::integration;
using namespace kiv::integration::test;
using kiv::seq::Beat;
using kiv::seq::MotionMode;
using kiv::seq::Pattern;
using kiv::seq::Store;
using kiv::seq::test::put16;
using kiv::seq::test::putDouble;

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Builds whole store blocks with the fixture's writer, reads them back with readLegacyStore() or
// readLegacyPattern(), and compares the result with a store or pattern made independently. A valid
// block has exactly 137 + 257 * 14477 = 3720726 bytes: a header, 256 stored patterns and the
// working copy. The refusal cases damage a copy of one valid block in a single place and expect
// null. Reading is all or nothing, so one bad field in one record costs the whole store.
juce::MemoryBlock blockOf(const Bytes& bytes) { return juce::MemoryBlock(bytes.data(), bytes.size()); }

// A pattern as a legacy record holds it: no ties, no arpeggio settings.
Pattern legacyPattern(int n)
{
    // Fields the writer cannot store are set to what the reader gives back for them. Otherwise a
    // correct read would still differ from the pattern that was written.
    Pattern p = kiv::seq::test::featurePattern(n);
    p.arpScale = 0;
    p.arpCenterNotes.fill(60);
    for (auto& part : p.steps)
        for (auto& s : part)
            s.tie = 0;
    return p;
}

LegacyFields featureFields(std::uint32_t selected, std::uint8_t compare)
{
    LegacyFields f;
    f.selected = selected;
    f.compare = compare;
    // Gives 128 different values, none equal to its own index, so sets left at their defaults or
    // read in the wrong order show up. The cast wraps: i = 85 gives 256, stored as 0.
    for (std::size_t i = 0; i < f.sets.size(); ++i)
        f.sets[i] = std::uint8_t(i * 3 + 1);
    for (int p = 0; p < 256; ++p)
        f.stored[std::size_t(p)] = legacyPattern(p);
    // The seed lies outside 0..255, so the working copy is not built from the seed of a stored
    // pattern.
    f.working = legacyPattern(7000);
    return f;
}

// Built once and shared, as a block is over 3.7 million bytes. Callers that damage it take their
// own copy first.
const Bytes& validBlock()
{
    static const Bytes block = writeLegacyBlock(featureFields(12, 1));
    return block;
}

} // namespace

TEST(LegacyStore, ValidBlockGivesTheSavedStore)
{
    const LegacyFields fields = featureFields(12, 1);
    const auto store = readLegacyStore(blockOf(writeLegacyBlock(fields)));
    ASSERT_NE(store, nullptr);

    // The expected store is built through the store's own calls. The working pattern is assigned
    // after select(12), so it is the edit pattern of slot 12 whatever the selection did before.
    Store expected;
    for (int p = 0; p < 256; ++p)
    {
        expected.editPattern() = fields.stored[std::size_t(p)];
        expected.write(p);
    }
    // The flat table splits into rows of 16: entry 37 goes to row 2, column 5.
    for (int i = 0; i < 128; ++i)
        expected.assignSet(i / 16, i % 16, fields.sets[std::size_t(i)]);
    expected.select(12);
    expected.editPattern() = fields.working;
    expected.compare(true);
    EXPECT_TRUE(kiv::seq::test::sameStore(*store, expected));
    EXPECT_EQ(store->current(), 12);
    EXPECT_TRUE(store->isCompare());
    EXPECT_EQ(store->editPattern(12), fields.working);
}

TEST(LegacyStore, RecordFieldsAreReadFromTheirOffsets)
{
    Bytes block = writeLegacyBlock(LegacyFields {});
    // The offset is written out, not taken from legacyRecordAt(), so an error in that helper
    // cannot hide here. The header is 4 + 4 + 1 + 128 = 137 bytes, which puts this record at
    // 43568.
    const std::size_t r = 137 + 3 * 14477; // stored pattern 3
    // Offsets count from the start of the record and numbers are little-endian: 0x39, 0x30 is
    // 0x3039 = 12345. Part 3, step 77 is step 3 * 128 + 77 = 461, at four bytes each after the 45
    // byte head. A motion slot has four bytes before its values, so step 127 sits at 4 + 254.
    const struct
    {
        std::size_t offset;
        Bytes bytes;
    } patches[] = {
        { 0, { 4, 12, 3, 66, 4 } }, // length, last step, beat, swing, roll type
        { 5, { 0, 0, 0, 0, 0, 0x90, 0x58, 0x40 } }, // tempo 98.25
        { 13 + 2, { 7, 0 } }, // swing: part 2 on (any nonzero byte), part 3 off
        { 29 + 4, { 7 } }, // part 4 rolls
        { 45 + (3 * 128 + 77) * 4, { 5, 45, 0x39, 0x30 } }, // trigger byte 5, note 45, gate 12345
        { 45 + 8192, { 9, 18, 99, 2 } }, // slot 0: used byte 9, target 18, parameter 99, mode 2
        { 45 + 8192 + 4 + 254, { 127, 0 } }, // slot 0, value at step 127
        { 45 + 8192 + 260 + 4, { 0, 0 } }, // slot 1, value 0 at step 0
    };
    for (const auto& patch : patches)
        std::copy(patch.bytes.begin(), patch.bytes.end(), block.begin() + std::ptrdiff_t(r + patch.offset));
    block[8] = 200; // any nonzero compare byte is on

    const auto store = readLegacyStore(blockOf(block));
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->isCompare());
    const Pattern& p = store->storedPattern(3);
    EXPECT_EQ(p.length, 4);
    EXPECT_EQ(p.lastStep, 12);
    EXPECT_EQ(p.beat, Beat::SixteenthTriplet);
    EXPECT_EQ(p.swing, 66);
    EXPECT_EQ(p.rollType, 4);
    EXPECT_EQ(p.tempo, 98.25);
    EXPECT_TRUE(p.swingParts[2]);
    EXPECT_FALSE(p.swingParts[3]);
    // Part 4 was not patched and keeps the default, which is on. Part 3 being off therefore comes
    // from the zero byte.
    EXPECT_TRUE(p.swingParts[4]);
    EXPECT_TRUE(p.rollParts[4]);
    EXPECT_FALSE(p.rollParts[5]);
    // Any nonzero trigger byte reads as 1, and the tie, which has no byte here, reads as 0.
    EXPECT_EQ(p.steps[3][77], (kiv::seq::Step { 1, 45, 12345, 0 }));
    EXPECT_EQ(p.motions[0].used, 1);
    EXPECT_EQ(p.motions[0].target, 18);
    EXPECT_EQ(p.motions[0].parameter, 99);
    EXPECT_EQ(p.motions[0].mode, MotionMode::OnTrigger);
    EXPECT_EQ(p.motions[0].values[127], 127);
    // -1 marks a step without a motion value, while 0 is a real value, as slot 1 shows.
    EXPECT_EQ(p.motions[0].values[126], -1);
    EXPECT_EQ(p.motions[1].values[0], 0);
    // Fields the layout lacks keep a new pattern's values.
    EXPECT_EQ(p.arpScale, 0);
    EXPECT_EQ(p.arpCenterNotes, Pattern {}.arpCenterNotes);
    // Both neighbours must stay untouched, which would fail if the record size were off by even
    // one byte.
    EXPECT_EQ(store->storedPattern(2), Pattern {});
    EXPECT_EQ(store->storedPattern(4), Pattern {});
}

TEST(LegacyStore, BadHeadersAndSizesAreRefused)
{
    // Selected is a 32 bit field holding 12, so writing 256 to its lower half is enough: the upper
    // half is already zero. The valid numbers are 0..255.
    const struct
    {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        { "one byte short", [](Bytes& b) { b.pop_back(); } },
        { "one byte long", [](Bytes& b) { b.push_back(0); } },
        { "empty", [](Bytes& b) { b.clear(); } },
        { "magic in the other byte order", [](Bytes& b) { std::reverse(b.begin(), b.begin() + 4); } },
        { "selected 256", [](Bytes& b) { put16(b, 4, 256); } },
        { "selected -1", [](Bytes& b) { std::fill(b.begin() + 4, b.begin() + 8, 0xFF); } },
    };
    for (const auto& c : cases)
    {
        Bytes block = validBlock();
        c.damage(block);
        EXPECT_EQ(readLegacyStore(blockOf(block)), nullptr) << c.name;
    }
}

TEST(LegacyStore, AnyFieldOutOfRangeRefusesTheWholeBlock)
{
    // The damage is spread over the first, last and working records and over both ends of the
    // tables. Step 2047 is part 15, step 127, and slot 23 is the last of 24, so a check that stops
    // early is caught. 8237 is 45 + 8192, where the motion slots begin.
    const struct
    {
        const char* name;
        int record;
        std::function<void(Bytes&, std::size_t)> damage; // given the record's offset
    } cases[] = {
        { "length 0", 0, [](Bytes& b, std::size_t r) { b[r] = 0; } },
        { "length 9", 255, [](Bytes& b, std::size_t r) { b[r] = 9; } },
        { "last step 0", 1, [](Bytes& b, std::size_t r) { b[r + 1] = 0; } },
        { "last step 17", 256, [](Bytes& b, std::size_t r) { b[r + 1] = 17; } },
        { "beat 4", 2, [](Bytes& b, std::size_t r) { b[r + 2] = 4; } },
        { "swing 49", 3, [](Bytes& b, std::size_t r) { b[r + 3] = 49; } },
        { "swing 76", 3, [](Bytes& b, std::size_t r) { b[r + 3] = 76; } },
        { "roll type 1", 4, [](Bytes& b, std::size_t r) { b[r + 4] = 1; } },
        { "roll type 5", 4, [](Bytes& b, std::size_t r) { b[r + 4] = 5; } },
        { "tempo 19.5", 5, [](Bytes& b, std::size_t r) { putDouble(b, r + 5, 19.5); } },
        { "tempo 300.5", 6, [](Bytes& b, std::size_t r) { putDouble(b, r + 5, 300.5); } },
        { "tempo NaN", 256,
          [](Bytes& b, std::size_t r) { putDouble(b, r + 5, std::numeric_limits<double>::quiet_NaN()); } },
        { "note 128", 7, [](Bytes& b, std::size_t r) { b[r + 45 + 1] = 128; } },
        { "gate 24", 8, [](Bytes& b, std::size_t r) { put16(b, r + 45 + 2047 * 4 + 2, 24); } },
        { "gate 12801", 256, [](Bytes& b, std::size_t r) { put16(b, r + 45 + 2, 12801); } },
        { "gate -1", 9, [](Bytes& b, std::size_t r) { put16(b, r + 45 + 100 * 4 + 2, 0xFFFF); } },
        { "motion target 19", 10, [](Bytes& b, std::size_t r) { b[r + 8237 + 1] = 19; } },
        { "motion parameter 128", 11, [](Bytes& b, std::size_t r) { b[r + 8237 + 2] = 128; } },
        { "motion mode 3", 12, [](Bytes& b, std::size_t r) { b[r + 8237 + 23 * 260 + 3] = 3; } },
        { "motion value -2", 13, [](Bytes& b, std::size_t r) { put16(b, r + 8237 + 4, 0xFFFE); } },
        { "motion value 128", 256, [](Bytes& b, std::size_t r) { put16(b, r + 8237 + 23 * 260 + 4 + 254, 128); } },
    };
    // The undamaged block must be accepted first; otherwise each refusal below could have a cause
    // other than its damage.
    ASSERT_NE(readLegacyStore(blockOf(validBlock())), nullptr);
    for (const auto& c : cases)
    {
        Bytes block = validBlock();
        c.damage(block, legacyRecordAt(c.record));
        EXPECT_EQ(readLegacyStore(blockOf(block)), nullptr) << c.name;
    }
}

TEST(LegacyStore, PatternReaderResetsThePatternAndRefusesACutRecord)
{
    Bytes record(kLegacyRecordBytes, 0);
    writeLegacyRecord(record, 0, legacyPattern(21));
    // Starts out filled with another pattern, so a field the reader forgot to set would keep a
    // value from pattern 40.
    Pattern read = legacyPattern(40);
    {
        juce::MemoryInputStream in(record.data(), record.size(), false);
        ASSERT_TRUE(readLegacyPattern(in, read));
        EXPECT_EQ(read, legacyPattern(21));
        EXPECT_EQ(in.getNumBytesRemaining(), 0);
    }
    {
        // Cut inside the motion values, where the missing bytes would read as
        // valid zeros.
        juce::MemoryInputStream in(record.data(), record.size() - 1, false);
        EXPECT_FALSE(readLegacyPattern(in, read));
    }
    {
        record[0] = 0; // length 0
        juce::MemoryInputStream in(record.data(), record.size(), false);
        EXPECT_FALSE(readLegacyPattern(in, read));
        // After this refusal the caller holds a new pattern, not a mix of old and newly read
        // fields.
        EXPECT_EQ(read, Pattern {});
    }
}
