// Golden blocks of each version, written here from field values, and round trips.
#include "seq/StoreCodec.h"

#include "seq/StoreBlockFixture.h"
#include "seq/StoreCompare.h"
#include "seq/StorePatterns.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kiv::seq;
using namespace kiv::seq::test;

namespace
{

// What a pattern reads back as from a block of `version`: version 1 has no
// arpeggio settings, versions 1 and 2 have no ties.
Pattern asCarriedBy(int version, Pattern p)
{
    // Scale 0 and note 60 are the defaults of a new pattern, which stand in for fields the block
    // does not have.
    if (version < 2)
    {
        p.arpScale = 0;
        p.arpCenterNotes.fill(60);
    }
    // A tied step has trigger 0, so without its tie it reads back as a rest.
    if (version < 3)
        for (auto& part : p.steps)
            for (Step& s : part)
                s.tie = 0;
    return p;
}

// Avoids default values so that a field the decoder skips shows up. The set table runs backwards:
// entry 0 holds pattern 255 and entry 127 holds 128.
BlockFields goldenFields(int version)
{
    BlockFields f;
    f.version = version;
    f.selected = 200;
    f.compare = 1;
    for (std::size_t i = 0; i < f.sets.size(); ++i)
        f.sets[i] = std::uint8_t(255 - i);
    for (int p = 0; p < 256; ++p)
        f.stored[std::size_t(p)] = featurePattern(p);
    // Differs from stored pattern 200, so the two cannot be mistaken for each other.
    f.working = featurePattern(4000);
    return f;
}

// Builds the wanted result through the store's own calls, without the codec.
std::unique_ptr<Store> expectedStore(const BlockFields& f)
{
    auto store = std::make_unique<Store>();
    for (int p = 0; p < 256; ++p)
    {
        store->editPattern() = asCarriedBy(f.version, f.stored[std::size_t(p)]);
        store->write(p);
    }
    for (int i = 0; i < 128; ++i)
        store->assignSet(i / 16, i % 16, f.sets[std::size_t(i)]);
    // The order matters: selecting drops edits, so the working copy is set afterwards, and compare
    // comes last because it would block select.
    store->select(f.selected);
    store->editPattern() = asCarriedBy(f.version, f.working);
    store->compare(f.compare == 1);
    return store;
}

} // namespace

TEST(StoreCodecVersions, GoldenBlocksOfEachVersionDecode)
{
    for (int version : { 1, 2, 3 })
    {
        SCOPED_TRACE(version);
        const BlockFields fields = goldenFields(version);
        const std::vector<std::uint8_t> block = writeBlock(fields);
        ASSERT_EQ(block.size(), blockSizeOf(version));

        // Filled with other data first, so anything the decoder fails to replace is found.
        auto target = featureStore(3, false);
        ASSERT_TRUE(decodePatternStore(block.data(), block.size(), *target));
        const auto expected = expectedStore(fields);
        EXPECT_TRUE(sameStore(*target, *expected));

        // Whatever the version read, the store is saved as version 3, and
        // the tie steps of older blocks came back as plain rests.
        BlockFields current = fields;
        current.version = 3;
        for (auto& p : current.stored)
            p = asCarriedBy(version, p);
        current.working = asCarriedBy(version, current.working);
        // Compares bytes against the test writer, so an encoder and decoder that share a mistake
        // do not confirm each other.
        EXPECT_EQ(encodePatternStore(*target), writeBlock(current));
    }
}

TEST(StoreCodecVersions, RoundTripGivesAnEqualStoreAndTheSameBytes)
{
    for (bool compare : { false, true })
    {
        const auto source = featureStore(77, compare);
        const std::vector<std::uint8_t> block = encodePatternStore(*source);
        ASSERT_EQ(block.size(), 4241419u);

        // Starts with the opposite compare flag and another selection, so both have to come from
        // the block.
        auto target = featureStore(12, ! compare);
        // An uncommitted edit, which decoding must replace as well.
        target->editPattern().tempo = 33.0;
        ASSERT_TRUE(decodePatternStore(block.data(), block.size(), *target));
        EXPECT_TRUE(sameStore(*target, *source));
        EXPECT_EQ(encodePatternStore(*target), block);
    }
}

TEST(StoreCodecVersions, DecodingADefaultBlockResetsTheTarget)
{
    const auto block = encodePatternStore(Store {});
    auto target = featureStore();
    // The target starts with a changed set table, another selection and compare on.
    ASSERT_TRUE(decodePatternStore(block.data(), block.size(), *target));
    EXPECT_TRUE(sameStore(*target, Store {}));
}
