// Feeds the legacy store reader and checks the store it returns.
//
// Input that starts with the block's magic ("14QS") is read as it is. Any other
// input is a script of patches to valid bytes, which the reader's size check
// would otherwise turn away before any record is read: either a whole legacy
// block of new patterns, or a single pattern record, read on its own at a far
// higher rate.
//   byte 0: bit 3 patches one record instead of the block
//   then patches: offset (3 bytes, little-endian, modulo the size patched),
//                 length (1 byte), that many bytes
#include "integration/LegacyStoreReader.h"
#include "seq/StoreCodec.h"

#include "integration/LegacyBlockFixture.h"

#include "fuzz/BytePatches.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

void require(bool condition)
{
    if (! condition)
        std::abort();
}

void checkRead(const std::uint8_t* data, std::size_t size)
{
    const auto store = kiv::integration::readLegacyStore(juce::MemoryBlock(data, size));
    if (store == nullptr)
        return;
    require(size == kiv::integration::test::kLegacyBlockBytes);
    require(store->current() >= 0 && store->current() < kiv::seq::kPatterns);
    for (int p = 0; p < kiv::seq::kPatterns; ++p)
        require(p == store->current() || store->editPattern(p) == store->storedPattern(p));
    // Everything the old layout holds can be saved in the current block.
    require(kiv::seq::encodePatternStore(*store).size() == 4241419);
}

// One record: a pattern that reads is a valid pattern without ties or
// arpeggio settings, and takes exactly one record.
void checkRecord(const std::uint8_t* bytes)
{
    static kiv::seq::Pattern read;
    juce::MemoryInputStream in(bytes, kiv::integration::test::kLegacyRecordBytes, false);
    if (! kiv::integration::readLegacyPattern(in, read))
        return;
    require(in.getNumBytesRemaining() == 0);
    require(read.arpScale == 0 && read.arpCenterNotes == kiv::seq::Pattern {}.arpCenterNotes);
    for (const auto& part : read.steps)
        for (const auto& step : part)
            require(step.tie == 0 && step.trigger <= 1 && step.note <= 127);
    for (const auto& slot : read.motions)
        require(slot.used <= 1 && slot.parameter <= 127);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 4 && std::memcmp(data, "14QS", 4) == 0)
    {
        checkRead(data, size);
        return 0;
    }
    if (size == 0)
        return 0;

    static Bytes block = kiv::integration::test::writeLegacyBlock({});
    if ((data[0] & 8) != 0)
    {
        std::uint8_t* record = block.data() + kiv::integration::test::legacyRecordAt(0);
        const kiv::test::BytePatches patches(record, kiv::integration::test::kLegacyRecordBytes, data + 1, size - 1);
        checkRecord(record);
        return 0;
    }
    const kiv::test::BytePatches patches(block.data(), block.size(), data + 1, size - 1);
    checkRead(block.data(), block.size());
    return 0;
}
