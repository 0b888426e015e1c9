/*
 * Packs a pattern store into one fixed-size block and unpacks it again. Encoding checks that the
 * patterns fit their records, then writes header, set table, 256 stored patterns, the selected
 * working copy and a checksum over all of it. Decoding goes from cheap to costly: the size picks
 * the version, the header must agree with it, the checksum must match, and then the records fill a
 * scratch store that is swapped into the target. A failure at any stage returns before the swap,
 * leaving the target as it was.
 */
#include "seq/StoreCodec.h"

#include "seq/ByteStream.h"
#include "seq/PatternRecord.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

namespace kiv::seq
{

namespace
{

constexpr char kMagic[8] = { 'K', 'I', 'V', 'S', 'E', 'Q', '0', '1' };
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kSetBytes = std::size_t(kSets) * kSetSlots;
constexpr std::size_t kCrcBytes = 4;

// The extra record beyond kPatterns is the selected working copy. In version 3 a record takes
// 16503 bytes, so a block is 16 + 128 + 257 * 16503 + 4 = 4241419.
constexpr std::size_t blockSize(int version)
{
    return kHeaderBytes + kSetBytes + (kPatterns + 1) * record::recordSize(version) + kCrcBytes;
}

// The size identifies the version, so these totals must stay fixed and distinct: if one shifted,
// blocks already saved in that version would no longer be recognised.
static_assert(blockSize(1) == 3713541);
static_assert(blockSize(2) == 3715083);
static_assert(blockSize(3) == 4241419);

// The size alone tells the version a block must claim.
int versionOfSize(std::size_t size)
{
    for (int v = record::kFirstVersion; v <= record::kCurrentVersion; ++v)
        if (size == blockSize(v))
            return v;
    return 0;
}

std::uint32_t crcOf(const std::uint8_t* data, std::size_t size)
{
    // Blocks are a few megabytes, well within zlib's length type.
    return std::uint32_t(crc32(crc32(0L, Z_NULL, 0), data, uInt(size)));
}

struct Header
{
    int version = 0;
    int selected = 0;
    bool compare = false;
    Store::SetTable sets {};
};

bool readHeader(bytes::Reader& in, int expectedVersion, Header& header)
{
    for (char c : kMagic)
        if (in.u8() != std::uint8_t(c))
            return false;
    header.version = in.u16();
    const int count = in.u16();
    header.selected = in.u16();
    const int compare = in.u8();
    const int reserved = in.u8();
    if (header.version != expectedVersion || count != kPatterns || header.selected >= kPatterns || compare > 1
        || reserved != 0)
        return false;
    header.compare = compare == 1;
    // Slot bytes need no range check, since 0..255 are exactly the valid pattern numbers.
    for (auto& set : header.sets)
        for (auto& slot : set)
            slot = in.u8();
    // Overrun is tested once, after the last read, and covers the reads above.
    return ! in.overrun();
}

// Fills a fresh store from the records; the caller swaps it in only when
// every record was valid.
bool readPatterns(bytes::Reader& in, const Header& header, Store& fresh)
{
    // Each record goes into the selected working copy and is committed with
    // write(i), which leaves pattern i selected for the next one.
    for (int i = 0; i < kPatterns; ++i)
    {
        if (! record::readRecord(in, header.version, fresh.editPattern()))
            return false;
        fresh.write(i);
    }
    // Selecting resets the working copy to the stored pattern; the last record then goes over it
    // without a write, so unsaved edits stay apart from the stored version.
    fresh.select(header.selected);
    if (! record::readRecord(in, header.version, fresh.editPattern()))
        return false;
    for (int set = 0; set < kSets; ++set)
        for (int slot = 0; slot < kSetSlots; ++slot)
            fresh.assignSet(set, slot, header.sets[std::size_t(set)][std::size_t(slot)]);
    // Compare goes on last, because write and select refuse while it is on.
    fresh.compare(header.compare);
    return ! in.overrun();
}

} // namespace

std::vector<std::uint8_t> encodePatternStore(const Store& store)
{
    // One working copy is enough: Store resets a pattern's working copy to the stored one when the
    // selection leaves it, so just the selected pattern can hold unsaved edits.
    const int selected = store.current();
    if (selected < 0 || selected >= kPatterns || ! record::fitsRecord(store.editPattern(selected)))
        return {};
    for (int p = 0; p < kPatterns; ++p)
        if (! record::fitsRecord(store.storedPattern(p)))
            return {};

    constexpr std::size_t size = blockSize(record::kCurrentVersion);
    constexpr std::size_t recordBytes = record::recordSize(record::kCurrentVersion);
    std::vector<std::uint8_t> block;
    try
    {
        block.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }

    std::uint8_t* out = block.data();
    std::memcpy(out, kMagic, sizeof kMagic);
    bytes::store16(out + 8, record::kCurrentVersion);
    bytes::store16(out + 10, kPatterns);
    bytes::store16(out + 12, unsigned(selected));
    out[14] = store.isCompare() ? 1 : 0;
    out[15] = 0;
    out += kHeaderBytes;
    for (int set = 0; set < kSets; ++set)
        for (int slot = 0; slot < kSetSlots; ++slot)
            *out++ = std::uint8_t(store.setSlot(set, slot));
    for (int p = 0; p < kPatterns; ++p, out += recordBytes)
        record::writeRecord(out, store.storedPattern(p));
    record::writeRecord(out, store.editPattern(selected));
    out += recordBytes;

    if (std::size_t(out - block.data()) != size - kCrcBytes)
        return {};
    bytes::store32(out, crcOf(block.data(), size - kCrcBytes));
    return block;
}

bool decodePatternStore(const void* data, std::size_t size, Store& target)
{
    if (data == nullptr)
        return false;
    const int version = versionOfSize(size);
    if (version == 0)
        return false;
    const auto* block = static_cast<const std::uint8_t*>(data);

    // versionOfSize accepted the size, so subtracting the checksum bytes cannot wrap below zero.
    bytes::Reader in(block, size - kCrcBytes);
    Header header;
    if (! readHeader(in, version, header))
        return false;

    // The checksum is checked before the scratch store (about 10 MB) is made,
    // so damaged or foreign bytes cost no allocation.
    if (bytes::load32(block + size - kCrcBytes) != crcOf(block, size - kCrcBytes))
        return false;

    try
    {
        auto fresh = std::make_unique<Store>();
        if (! readPatterns(in, header, *fresh) || in.remaining() != 0)
            return false;
        // The target's former contents move into the scratch store and are released with it.
        target.swap(*fresh);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

} // namespace kiv::seq
