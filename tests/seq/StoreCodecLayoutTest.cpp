// The block's byte layout, checked at documented offsets.
#include "seq/StoreCodec.h"

#include "seq/StoreBlockFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kiv::seq;
using namespace kiv::seq::test;

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Copies n bytes. The range must lie inside the block, which is why the tests assert the block
// size before they slice.
Bytes slice(const Bytes& block, std::size_t at, std::size_t n)
{
    return Bytes(block.begin() + std::ptrdiff_t(at), block.begin() + std::ptrdiff_t(at + n));
}

const Bytes kTempo120 = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x40 };

} // namespace

TEST(StoreCodecLayout, DefaultStoreHeaderAndRecords)
{
    const Store store;
    const Bytes block = encodePatternStore(store);
    ASSERT_EQ(block.size(), 4241419u);

    struct Field
    {
        const char* name;
        std::size_t offset;
        Bytes bytes;
    };
    // Expected bytes are literals, low byte first: count 256 is 00 01. The last entry starts at 16
    // + 112 + 12 = 140 and ends at 144, where record 0 begins.
    const Field header[] = {
        { "magic", 0, { 'K', 'I', 'V', 'S', 'E', 'Q', '0', '1' } },
        { "version", 8, { 3, 0 } },
        { "count", 10, { 0x00, 0x01 } },
        { "selected", 12, { 0, 0 } },
        { "compare", 14, { 0 } },
        { "reserved", 15, { 0 } },
        { "set 0 slots 0..3", 16, { 0, 1, 2, 3 } },
        { "set 7 slots 12..15", 16 + 7 * 16 + 12, { 12, 13, 14, 15 } },
    };
    for (const Field& f : header)
        EXPECT_EQ(slice(block, f.offset, f.bytes.size()), f.bytes) << f.name;

    // Every record, the working copy included, is a new pattern.
    const Bytes recordStart = {
        1, 16, 0, 50, 2, 0, 0, 0, 0, 0, 0, 0x5E, 0x40, 0xFF, 0xFF, 0, 0, 0, 60, 60, 60, 60, 60
    };
    for (int r = 0; r <= 256; ++r)
    {
        // These 23 bytes reach up to the first step: five layout bytes, tempo 120.0, a swing mask
        // with each part on, an empty roll mask, scale 0 and five centre notes of 60.
        ASSERT_EQ(slice(block, recordAt(3, r), recordStart.size()), recordStart) << "record " << r;
        // The last step of the last part ends exactly where the motion slots begin, so a wrong
        // step size would show here.
        ASSERT_EQ(slice(block, stepAt(3, r, 15, 127), 5), (Bytes { 0, 60, 75, 0, 0 })) << "record " << r;
        // The last slot is unused, has mode 1 by default and starts with the empty value -1,
        // stored as FF FF.
        ASSERT_EQ(slice(block, slotAt(3, r, 23), 6), (Bytes { 0, 0, 0, 1, 0xFF, 0xFF })) << "record " << r;
    }

    EXPECT_EQ(get32(block, block.size() - 4), blockCrc(block.data(), block.size() - 4));
    // The independent writer lays out the same bytes.
    EXPECT_EQ(block, writeBlock(BlockFields {}));
}

// Gives the fields distinct values, so that two swapped fields or a shifted offset cannot go
// unnoticed.
TEST(StoreCodecLayout, RecordFieldsSitAtTheirOffsets)
{
    Pattern p;
    p.setLength(5);
    p.setBeat(Beat::EighthTriplet); // 12 steps per page
    p.setSwing(61);
    p.setRollType(3);
    // 98.25 is exact in binary, 0x4058900000000000, so its bytes can be compared literally.
    p.tempo = 98.25;
    // Clearing bits 1 and 15 of 0xFFFF leaves 0x7FFD, stored as FD 7F.
    p.swingParts[1] = false;
    p.swingParts[15] = false;
    p.rollParts[0] = true;
    p.rollParts[9] = true;
    p.setArpScale(17);
    for (int i = 0; i < 5; ++i)
        p.setArpCenterNote(9 + i, 40 + i);
    // Gate 12345 is 0x3039, stored as 39 30.
    p.setStep(3, 77, true, 45, 12345);
    p.steps[10][5].tie = 1;
    p.setMotion(18, 99, MotionMode::OnTrigger, 127, 127);
    p.steps[0][0].note = 200; // a note is carried as any byte

    Store store;
    store.editPattern() = p;
    // Writing to 5 also selects it. Compare is switched on afterwards because a store in compare
    // mode refuses to write.
    store.write(5);
    store.compare(true);
    const Bytes block = encodePatternStore(store);
    ASSERT_EQ(block.size(), 4241419u);

    // Spelled out in numbers instead of calling recordAt, so a mistake in the helper cannot hide
    // one in the encoder.
    const std::size_t record = 144 + 5 * 16503;
    struct Field
    {
        const char* name;
        std::size_t offset; // within the record
        Bytes bytes;
    };
    const Field fields[] = {
        { "length, lastStep, beat, swing, rollType", 0, { 5, 12, 2, 61, 3 } },
        { "tempo 98.25", 5, { 0, 0, 0, 0, 0, 0x90, 0x58, 0x40 } },
        { "swing mask without parts 1 and 15", 13, { 0xFD, 0x7F } },
        { "roll mask of parts 0 and 9", 15, { 0x01, 0x02 } },
        { "arp scale and centre notes", 17, { 17, 40, 41, 42, 43, 44 } },
        { "part 0 step 0: note 200", 23, { 0, 200, 75, 0, 0 } },
        { "part 3 step 77: trigger, note 45, gate 12345", 23 + (3 * 128 + 77) * 5, { 1, 45, 0x39, 0x30, 0 } },
        { "part 10 step 5: tie", 23 + (10 * 128 + 5) * 5, { 0, 60, 75, 0, 1 } },
        { "slot 0: used, target 18, parameter 99, mode 2, step 0 empty", 10263, { 1, 18, 99, 2, 0xFF, 0xFF } },
        { "slot 0 value at step 127", 10263 + 4 + 254, { 127, 0 } },
        { "slot 1 unused", 10263 + 260, { 0, 0, 0, 1, 0xFF, 0xFF } },
    };
    for (const Field& f : fields)
        EXPECT_EQ(slice(block, record + f.offset, f.bytes.size()), f.bytes) << f.name;

    EXPECT_EQ(slice(block, 12, 4), (Bytes { 5, 0, 1, 0 })) << "selected 5, compare on";
    // Stored pattern 5 and the working copy of the selected pattern 5.
    EXPECT_EQ(slice(block, record, 16503), slice(block, 144 + 256 * 16503, 16503));
    // The neighbour, pattern 4, still holds the default values, so the write did not spill into
    // it.
    EXPECT_EQ(slice(block, 144 + 4 * 16503, 13), (Bytes { 1, 16, 0, 50, 2, 0, 0, 0, 0, 0, 0, 0x5E, 0x40 }));
}
