/*
 * Builds a complete block in memory from plain field values: a 144-byte head, 257 pattern records
 * and a trailing CRC-32. Sizes and offsets follow from the version alone, so tests use the same
 * helpers to find the record, step or motion slot they inspect or damage. Multi-byte numbers are
 * stored low byte first. The checksum is written last because it covers all bytes before it; a
 * test that changes a byte later must recompute it if the block should still pass that check.
 */
#pragma once

// Writes "KIVSEQ01" blocks of any version byte by byte from field values, with
// its own copy of the layout, so the encoder and decoder are checked against
// something other than themselves.

#include "seq/Pattern.h"

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kiv::seq::test
{

constexpr std::size_t kBlockHeaderBytes = 144; // header 16, set table 128

// A record is the fixed fields, 16 * 128 steps and 24 motion slots of 260 bytes. Version 3 gives
// 23 + 2048 * 5 + 24 * 260 = 16503; version 1 gives 17 + 2048 * 4 + 6240 = 14449.
constexpr std::size_t blockRecordSize(int version) { return version == 1 ? 14449 : version == 2 ? 14455 : 16503; }

// Head, 257 records and 4 CRC bytes: for version 3, 144 + 257 * 16503 + 4 = 4241419.
constexpr std::size_t blockSizeOf(int version) { return version == 1 ? 3713541 : version == 2 ? 3715083 : 4241419; }

// Offsets from the start of the block: record 0..255 are the stored
// patterns, record 256 the working copy.
constexpr std::size_t recordAt(int version, int record)
{
    return kBlockHeaderBytes + std::size_t(record) * blockRecordSize(version);
}

// Version 2 adds six arpeggio bytes, one scale and five notes, which push the steps from offset 17
// to 23.
constexpr std::size_t stepsStart(int version) { return 17 + (version >= 2 ? 6 : 0); }
// The fifth byte is the tie flag, new in version 3.
constexpr std::size_t stepBytesOf(int version) { return version >= 3 ? 5 : 4; }

constexpr std::size_t stepAt(int version, int record, int part, int step)
{
    return recordAt(version, record) + stepsStart(version) + std::size_t(part * 128 + step) * stepBytesOf(version);
}

// Slots follow the last step. A slot is four setting bytes and 128 two-byte values, hence 260;
// slot 0 of a version 3 record starts at 23 + 10240 = 10263.
constexpr std::size_t slotAt(int version, int record, int slot)
{
    return recordAt(version, record) + stepsStart(version) + 16 * 128 * stepBytesOf(version) + std::size_t(slot) * 260;
}

// The inner call with Z_NULL yields zlib's starting value for a new checksum.
inline std::uint32_t blockCrc(const std::uint8_t* data, std::size_t size)
{
    return std::uint32_t(crc32(crc32(0L, Z_NULL, 0), data, uInt(size)));
}

inline void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v & 0xffffu);
    put16(b, at + 2, v >> 16);
}

// Copies the bit pattern with memcpy and stores its low half first, so 120.0 (0x405E000000000000)
// ends in the bytes 5E 40.
inline void putDouble(std::vector<std::uint8_t>& b, std::size_t at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    put32(b, at, std::uint32_t(bits));
    put32(b, at + 4, std::uint32_t(bits >> 32));
}

inline std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16
           | std::uint32_t(b[at + 3]) << 24;
}

// Rewrites the trailing CRC after the bytes before it were changed.
inline void fixCrc(std::vector<std::uint8_t>& block)
{
    // Needs at least four bytes: the subtraction is unsigned and would wrap on a shorter block.
    put32(block, block.size() - 4, blockCrc(block.data(), block.size() - 4));
}

// Everything a block holds, as plain field values.
struct BlockFields
{
    int version = 3;
    // Written to the header as given; 256 stored records are written whatever it says.
    int count = 256;
    int selected = 0;
    int compare = 0;
    int reserved = 0;
    std::array<std::uint8_t, 128> sets = identitySets();
    std::vector<Pattern> stored = std::vector<Pattern>(256);
    Pattern working;

    static std::array<std::uint8_t, 128> identitySets()
    {
        std::array<std::uint8_t, 128> s {};
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = std::uint8_t(i % 16);
        return s;
    }
};

inline void writeRecordBytes(std::vector<std::uint8_t>& b, std::size_t at, int version, const Pattern& p)
{
    b[at + 0] = p.length;
    b[at + 1] = p.lastStep;
    b[at + 2] = std::uint8_t(p.beat);
    b[at + 3] = p.swing;
    b[at + 4] = p.rollType;
    putDouble(b, at + 5, p.tempo);
    unsigned swingMask = 0, rollMask = 0;
    for (int i = 0; i < 16; ++i)
    {
        swingMask |= unsigned(p.swingParts[std::size_t(i)]) << i;
        rollMask |= unsigned(p.rollParts[std::size_t(i)]) << i;
    }
    put16(b, at + 13, swingMask);
    put16(b, at + 15, rollMask);
    if (version >= 2)
    {
        b[at + 17] = p.arpScale;
        for (std::size_t i = 0; i < 5; ++i)
            b[at + 18 + i] = p.arpCenterNotes[i];
    }
    // From here s walks forward without gaps; after the last step it stands at the offset slotAt
    // gives for slot 0.
    std::size_t s = at + stepsStart(version);
    for (const auto& part : p.steps)
    {
        for (const Step& step : part)
        {
            b[s] = step.trigger;
            b[s + 1] = step.note;
            put16(b, s + 2, step.gate);
            if (version >= 3)
                b[s + 4] = step.tie;
            s += stepBytesOf(version);
        }
    }
    for (const MotionSlot& m : p.motions)
    {
        b[s] = m.used;
        b[s + 1] = m.target;
        b[s + 2] = m.parameter;
        b[s + 3] = std::uint8_t(m.mode);
        // The cast turns the empty value -1 into 0xFFFF.
        for (std::size_t i = 0; i < 128; ++i)
            put16(b, s + 4 + 2 * i, std::uint16_t(m.values[i]));
        s += 260;
    }
}

inline std::vector<std::uint8_t> writeBlock(const BlockFields& f)
{
    std::vector<std::uint8_t> b(blockSizeOf(f.version), 0);
    std::memcpy(b.data(), "KIVSEQ01", 8);
    put16(b, 8, unsigned(f.version));
    put16(b, 10, unsigned(f.count));
    put16(b, 12, unsigned(f.selected));
    b[14] = std::uint8_t(f.compare);
    b[15] = std::uint8_t(f.reserved);
    std::memcpy(b.data() + 16, f.sets.data(), 128);
    for (int r = 0; r < 256; ++r)
        writeRecordBytes(b, recordAt(f.version, r), f.version, f.stored[std::size_t(r)]);
    writeRecordBytes(b, recordAt(f.version, 256), f.version, f.working);
    fixCrc(b);
    return b;
}

} // namespace kiv::seq::test
