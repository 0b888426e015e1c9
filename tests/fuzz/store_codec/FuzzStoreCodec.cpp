// Feeds the pattern store decoder and checks what it leaves behind.
//
// Input that starts with the block's magic is decoded as it is (sizes, headers,
// cuts). Any other input is a script of patches to valid bytes: either a whole
// block of version 1, 2 or 3, whose CRC is then recomputed (a fuzzer cannot
// find a matching CRC over 4 MB on its own, and the record checks lie behind
// it), or a single pattern record, read on its own at a far higher rate.
//   byte 0: bits 0-1 version (0 counts as 3), bit 2 keeps the old CRC,
//           bit 3 patches one record instead of the block
//   then patches: offset (3 bytes, little-endian, modulo the size patched),
//                 length (1 byte), that many bytes
#include "seq/PatternRecord.h"
#include "seq/StoreCodec.h"

#include "seq/StoreBlockFixture.h"
#include "seq/StorePatterns.h"

#include "fuzz/BytePatches.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace kiv::seq;
using Bytes = std::vector<std::uint8_t>;

void require(bool condition)
{
    if (! condition)
        std::abort();
}

Bytes& baseBlock(int version)
{
    static Bytes blocks[3] = {
        []
        {
            test::BlockFields f;
            f.version = 1;
            return test::writeBlock(f);
        }(),
        []
        {
            test::BlockFields f;
            f.version = 2;
            return test::writeBlock(f);
        }(),
        []
        {
            test::BlockFields f;
            f.version = 3;
            return test::writeBlock(f);
        }(),
    };
    return blocks[version - 1];
}

// The target holds other contents before every decode. Only a swap at the very
// end could change them, and that would change every pattern, so a few
// distinctive fields tell a refused block left the target alone.
struct Target
{
    std::unique_ptr<Store> reference = test::featureStore(9, false);
    std::unique_ptr<Store> store = test::featureStore(9, false);

    void requireUnchanged() const
    {
        require(store->current() == 9 && ! store->isCompare() && store->sets() == reference->sets());
        for (int p : { 0, 9, 128, 255 })
            require(store->storedPattern(p).tempo == reference->storedPattern(p).tempo
                    && store->editPattern(p).tempo == reference->editPattern(p).tempo
                    && store->storedPattern(p).steps[9][8] == reference->storedPattern(p).steps[9][8]);
    }
};

Target& target()
{
    static Target t;
    return t;
}

void checkDecode(const std::uint8_t* data, std::size_t size, bool exactReencoding)
{
    Target& t = target();
    if (! decodePatternStore(data, size, *t.store))
    {
        t.requireUnchanged();
        return;
    }
    const Store& s = *t.store;
    require(s.current() >= 0 && s.current() < kPatterns);
    for (int p : { 0, (s.current() + 1) % kPatterns, 255 })
        require(p == s.current() || s.editPattern(p) == s.storedPattern(p));
    // Whatever was accepted can be saved again, and a current block comes
    // back byte for byte.
    const Bytes again = encodePatternStore(s);
    require(again.size() == 4241419);
    if (exactReencoding)
        require(again.size() == size && std::memcmp(again.data(), data, size) == 0);
    t.store->copyFrom(*t.reference);
}

// One record: whatever reads must fit a record and be written back the same
// (older versions by way of the current one).
void checkRecord(const std::uint8_t* bytes, int version)
{
    static Pattern read;
    static Pattern again;
    static Bytes written(record::recordSize(record::kCurrentVersion));
    bytes::Reader in(bytes, record::recordSize(version));
    if (! record::readRecord(in, version, read))
        return;
    require(in.remaining() == 0 && record::fitsRecord(read));
    record::writeRecord(written.data(), read);
    if (version == record::kCurrentVersion)
        require(std::memcmp(written.data(), bytes, written.size()) == 0);
    bytes::Reader back(written.data(), written.size());
    require(record::readRecord(back, record::kCurrentVersion, again) && again == read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 8 && std::memcmp(data, "KIVSEQ01", 8) == 0)
    {
        checkDecode(data, size, true);
        return 0;
    }
    if (size == 0)
        return 0;

    const int version = (data[0] & 3) == 0 ? 3 : data[0] & 3;
    const bool keepCrc = (data[0] & 4) != 0;
    const bool oneRecord = (data[0] & 8) != 0;
    Bytes& block = baseBlock(version);

    if (oneRecord)
    {
        std::uint8_t* record = block.data() + test::recordAt(version, 0);
        const kiv::test::BytePatches patches(record, record::recordSize(version), data + 1, size - 1);
        checkRecord(record, version);
        return 0;
    }

    const std::uint32_t baseCrc = test::get32(block, block.size() - 4);
    {
        const kiv::test::BytePatches patches(block.data(), block.size(), data + 1, size - 1);
        if (! keepCrc)
            test::fixCrc(block);
        checkDecode(block.data(), block.size(), version == 3);
    }
    test::put32(block, block.size() - 4, baseCrc);
    return 0;
}
