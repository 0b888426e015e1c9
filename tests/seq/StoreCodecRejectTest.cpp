// Damaged, foreign and out-of-range blocks are refused and leave the target as it was;
// stores that a block cannot carry are not encoded.
#include "seq/StoreCodec.h"

#include "seq/StoreBlockFixture.h"
#include "seq/StoreCompare.h"
#include "seq/StorePatterns.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace kiv::seq;
using namespace kiv::seq::test;

namespace
{

using Bytes = std::vector<std::uint8_t>;

// One way to spoil a valid block. The test copies the block of the given version, applies the
// damage to the copy and expects the decoder to refuse it.
struct Corruption
{
    std::string name;
    int version; // of the valid block the case starts from
    std::function<void(Bytes&)> damage;
    bool fixCrc = true; // recompute the CRC so that only the damage itself is judged
};

// Captures offset and value by copy because the returned function runs later, when the case list
// is worked through. The offset must lie inside the block.
std::function<void(Bytes&)> setByte(std::size_t at, std::uint8_t v)
{
    return [=](Bytes& b) { b[at] = v; };
}

std::function<void(Bytes&)> set16(std::size_t at, unsigned v)
{
    return [=](Bytes& b) { put16(b, at, v); };
}

// Tempo starts at byte 5 of a record in each version, after the five one-byte layout fields.
std::function<void(Bytes&)> setTempo(int version, int record, double v)
{
    return [=](Bytes& b) { putDouble(b, recordAt(version, record) + 5, v); };
}

// Shortening cuts off the tail; growing appends zero bytes.
std::function<void(Bytes&)> resize(std::size_t size)
{
    return [=](Bytes& b) { b.resize(size); };
}

// Returns the undamaged block for version 1, 2 or 3. The three blocks are built once, on the first
// call, since each is several megabytes; callers get a const reference and copy it before changing
// anything. Versions 1 and 2 come from the test writer because the encoder produces version 3.
const Bytes& validBlock(int version)
{
    static const Bytes blocks[3] = {
        []
        {
            BlockFields f;
            f.version = 1;
            for (int p = 0; p < 256; ++p)
                f.stored[std::size_t(p)] = featurePattern(p);
            return writeBlock(f);
        }(),
        []
        {
            BlockFields f;
            f.version = 2;
            for (int p = 0; p < 256; ++p)
                f.stored[std::size_t(p)] = featurePattern(p);
            return writeBlock(f);
        }(),
        encodePatternStore(*featureStore()),
    };
    return blocks[version - 1];
}

// Each case makes one block invalid in one respect. Range cases mostly sit just past a limit, such
// as swing 49 and 76 around the accepted 50 to 75, and are spread over different records, with
// some in the working copy, so a check that covers just the first record or skips record 256 is
// caught.
std::vector<Corruption> corruptions()
{
    const std::size_t v3 = blockSizeOf(3);
    const std::size_t working = 256; // record index of the working copy
    // Cases marked false keep the old checksum, either because the size is wrong or because the
    // checksum is what they test. The relabelled blocks get a correct checksum, so there the size
    // no longer fits the version. Motion slots are checked even when unused: the working copy is
    // featurePattern(1077), which fills 1077 % 25 = 2 slots, yet value 128 in slot 23 must be
    // refused.
    return {
        // sizes: truncations, one byte too many, another version's size
        { "empty", 3, resize(0), false },
        { "magic only", 3, resize(8), false },
        { "header only", 3, resize(16), false },
        { "header and sets", 3, resize(144), false },
        { "cut inside record 100", 3, resize(recordAt(3, 100) + 7), false },
        { "cut before the CRC", 3, resize(v3 - 4), false },
        { "last byte missing", 3, resize(v3 - 1), false },
        { "one byte more", 3, resize(v3 + 1), false },
        { "version 3 bytes labelled 2", 3, set16(8, 2) },
        { "version 2 bytes labelled 3", 2, set16(8, 3) },
        { "version 1 bytes labelled 2", 1, set16(8, 2) },
        // header
        { "wrong magic", 3, setByte(7, '2') },
        { "version 0", 3, set16(8, 0) },
        { "version 4", 3, set16(8, 4) },
        { "version 0xFFFF", 3, set16(8, 0xFFFF) },
        { "count 255", 3, set16(10, 255) },
        { "count 257", 3, set16(10, 257) },
        { "count 0xFFFF", 3, set16(10, 0xFFFF) },
        { "selected 256", 3, set16(12, 256) },
        { "selected 0xFFFF", 3, set16(12, 0xFFFF) },
        { "compare 2", 3, setByte(14, 2) },
        { "reserved 1", 3, setByte(15, 1) },
        // checksum
        { "CRC bit flipped", 3, [](Bytes& b) { b[b.size() - 1] ^= 0x80; }, false },
        { "in-range set byte changed", 3, setByte(20, 99), false },
        { "in-range note changed", 3, setByte(stepAt(3, 40, 9, 3) + 1, 99), false },
        { "in-range byte changed in version 1", 1, setByte(stepAt(1, 40, 9, 3) + 1, 99), false },
        // record fields, in stored patterns and in the working copy
        { "length 0", 3, setByte(recordAt(3, 0), 0) },
        { "length 9", 3, setByte(recordAt(3, 255), 9) },
        { "last step 0", 3, setByte(recordAt(3, 1) + 1, 0) },
        { "last step 17", 3, setByte(recordAt(3, working) + 1, 17) },
        { "beat 4", 3, setByte(recordAt(3, 2) + 2, 4) },
        { "swing 49", 3, setByte(recordAt(3, 3) + 3, 49) },
        { "swing 76", 3, setByte(recordAt(3, 3) + 3, 76) },
        { "roll type 1", 3, setByte(recordAt(3, 4) + 4, 1) },
        { "roll type 5", 3, setByte(recordAt(3, 4) + 4, 5) },
        { "tempo 19.99", 3, setTempo(3, 5, 19.99) },
        { "tempo 300.01", 3, setTempo(3, 6, 300.01) },
        { "tempo NaN", 3, setTempo(3, 7, std::numeric_limits<double>::quiet_NaN()) },
        { "tempo infinite", 3, setTempo(3, working, std::numeric_limits<double>::infinity()) },
        { "arp scale 31", 3, setByte(recordAt(3, 8) + 17, 31) },
        { "arp scale 31 in version 2", 2, setByte(recordAt(2, 8) + 17, 31) },
        { "centre note 128", 3, setByte(recordAt(3, 9) + 22, 128) },
        { "trigger 2", 3, setByte(stepAt(3, 10, 0, 0), 2) },
        { "trigger 2 in version 1", 1, setByte(stepAt(1, 10, 0, 0), 2) },
        { "tie 2", 3, setByte(stepAt(3, 11, 4, 127) + 4, 2) },
        { "trigger and tie", 3,
          [](Bytes& b)
          {
              // Each flag is valid by itself; a step that is both a new note and a tie is not.
              b[stepAt(3, 12, 15, 64)] = 1;
              b[stepAt(3, 12, 15, 64) + 4] = 1;
          } },
        { "gate 24", 3, set16(stepAt(3, 13, 9, 1) + 2, 24) },
        { "gate 12801", 3, set16(stepAt(3, working, 13, 127) + 2, 12801) },
        { "gate 0 in version 2", 2, set16(stepAt(2, 200, 1, 1) + 2, 0) },
        { "motion used 2", 3, setByte(slotAt(3, 14, 0), 2) },
        { "motion target 19", 3, setByte(slotAt(3, 15, 3) + 1, 19) },
        { "motion mode 3", 3, setByte(slotAt(3, 16, 23) + 3, 3) },
        { "motion value -2", 3, set16(slotAt(3, 17, 5) + 4, 0xFFFE) },
        { "motion value 128", 3, set16(slotAt(3, working, 23) + 4 + 2 * 127, 128) },
        { "motion value 128 in version 1", 1, set16(slotAt(1, 255, 0) + 4, 128) },
    };
}

} // namespace

// One target serves the whole list, so a decoder that wrote fields before it finished checking
// would leave traces in it.
TEST(StoreCodecReject, DamagedBlocksAreRefusedAndTheTargetKeepsItsContents)
{
    // Built with the same arguments as the target and never passed to the decoder, so it stays a
    // reference for the comparison.
    const auto before = featureStore(9, false);
    auto target = featureStore(9, false);
    for (int version : { 1, 2, 3 })
    {
        // Every case starts from a block that decodes.
        auto scratch = std::make_unique<Store>();
        // Without this, a base block that was already invalid would make the refusals below pass
        // for the wrong reason.
        ASSERT_TRUE(decodePatternStore(validBlock(version).data(), validBlock(version).size(), *scratch)) << version;
    }
    for (const Corruption& c : corruptions())
    {
        SCOPED_TRACE(c.name);
        // A fresh copy, so damage from one case does not carry over into the next.
        Bytes block = validBlock(c.version);
        c.damage(block);
        // The size test keeps fixCrc away from resized blocks, where the last four bytes are no
        // longer the checksum and an empty block would make its subtraction wrap.
        if (c.fixCrc && block.size() == blockSizeOf(c.version))
            fixCrc(block);
        EXPECT_FALSE(decodePatternStore(block.data(), block.size(), *target));
        // Stops at the first change, since later cases would compare against a target that already
        // differs.
        ASSERT_TRUE(sameStore(*target, *before));
    }
}

// Shows that the checksum alone refuses these blocks: the same changed bytes decode once it has
// been recomputed.
TEST(StoreCodecReject, AnInRangeChangeFailsOnlyThroughTheCrc)
{
    // One place in each area: a set table entry, a step's note, a slot's parameter and the lowest
    // tempo byte of the working copy.
    for (std::size_t at : { std::size_t(16), stepAt(3, 40, 9, 3) + 1, slotAt(3, 40, 0) + 2, recordAt(3, 256) + 5 })
    {
        SCOPED_TRACE(at);
        Bytes block = validBlock(3);
        // Flipping the lowest bit keeps these values in range; in the tempo it changes just the
        // last bit of the fraction.
        block[at] ^= 0x01;
        Store target;
        EXPECT_FALSE(decodePatternStore(block.data(), block.size(), target));
        fixCrc(block);
        EXPECT_TRUE(decodePatternStore(block.data(), block.size(), target));
    }
}

TEST(StoreCodecReject, NullDataIsRefused)
{
    Store target;
    target.select(4);
    // The size is that of a real version 3 block, so it gives no reason to refuse; the pointer
    // does.
    EXPECT_FALSE(decodePatternStore(nullptr, blockSizeOf(3), target));
    EXPECT_EQ(target.current(), 4);
}

// The encoder reports failure with an empty vector. It has to apply the decoder's limits, or it
// would save a block that can't be loaded again.
TEST(StoreCodecReject, StoresABlockCannotCarryAreNotEncoded)
{
    // Spoilers assign the fields directly and so get past the limits of the Pattern setters.
    const struct
    {
        const char* name;
        std::function<void(Pattern&)> spoil;
    } cases[] = {
        { "tempo 301", [](Pattern& p) { p.tempo = 301.0; } },
        { "tempo 19", [](Pattern& p) { p.tempo = 19.0; } },
        { "tempo NaN", [](Pattern& p) { p.tempo = std::numeric_limits<double>::quiet_NaN(); } },
        { "length 0", [](Pattern& p) { p.length = 0; } },
        { "length 9", [](Pattern& p) { p.length = 9; } },
        { "last step 17", [](Pattern& p) { p.lastStep = 17; } },
        { "beat 4", [](Pattern& p) { p.beat = Beat(4); } },
        { "swing 76", [](Pattern& p) { p.swing = 76; } },
        { "roll type 5", [](Pattern& p) { p.rollType = 5; } },
        { "arp scale 31", [](Pattern& p) { p.arpScale = 31; } },
        { "centre note 128", [](Pattern& p) { p.arpCenterNotes[4] = 128; } },
        { "gate 24", [](Pattern& p) { p.steps[3][3].gate = 24; } },
        { "gate 12801", [](Pattern& p) { p.steps[15][127].gate = 12801; } },
        { "trigger and tie",
          [](Pattern& p) {
              // The order is trigger, note, gate, tie; both flags are 1.
              p.steps[9][1] = { 1, 60, 75, 1 };
          } },
        // Flags other than 0 and 1 would be written as they are and then
        // refused on reading, so they are refused here already.
        { "trigger 2", [](Pattern& p) { p.steps[0][0].trigger = 2; } },
        { "tie 2", [](Pattern& p) { p.steps[10][0].tie = 2; } },
        { "motion used 2", [](Pattern& p) { p.motions[0].used = 2; } },
        { "motion target 19", [](Pattern& p) { p.motions[1].target = 19; } },
        { "motion mode 3", [](Pattern& p) { p.motions[2].mode = MotionMode(3); } },
        { "motion value -2", [](Pattern& p) { p.motions[3].values[0] = -2; } },
        { "motion value 128", [](Pattern& p) { p.motions[23].values[127] = 128; } },
    };
    // Must encode by itself, otherwise the empty results below would prove nothing. Compare is
    // off, so that select and write are accepted.
    const auto base = featureStore(30, false);
    ASSERT_FALSE(encodePatternStore(*base).empty());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In the working copy of the selected pattern.
        auto store = std::make_unique<Store>();
        store->copyFrom(*base);
        c.spoil(store->editPattern());
        EXPECT_TRUE(encodePatternStore(*store).empty());
        // In a stored pattern that is not selected.
        store->copyFrom(*base);
        // Selecting 255 drops the spoiled edit of 30. The write commits the fault to 255, and
        // going back to 30 leaves a valid working copy selected, so the encoder has to check
        // patterns that are not selected.
        store->select(255);
        c.spoil(store->editPattern());
        store->write(255);
        store->select(30);
        EXPECT_TRUE(encodePatternStore(*store).empty());
    }
}
