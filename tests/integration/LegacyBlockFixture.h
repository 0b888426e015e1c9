#pragma once

// Writes legacy store blocks ("14QS", no checksum) byte by byte from field
// values, with its own copy of the layout.

#include "seq/Pattern.h"
#include "seq/StoreBlockFixture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv::integration::test
{

constexpr std::size_t kLegacyBlockBytes = 3720726;
constexpr std::size_t kLegacyRecordBytes = 14477;

// Record 0..255 are the stored patterns, record 256 the working copy.
constexpr std::size_t legacyRecordAt(int record) { return 137 + std::size_t(record) * kLegacyRecordBytes; }

constexpr std::size_t legacyStepAt(int record, int part, int step)
{
    return legacyRecordAt(record) + 45 + std::size_t(part * 128 + step) * 4;
}

constexpr std::size_t legacySlotAt(int record, int slot)
{
    return legacyRecordAt(record) + 45 + 8192 + std::size_t(slot) * 260;
}

struct LegacyFields
{
    std::uint32_t magic = 0x53513431;
    std::uint32_t selected = 0;
    std::uint8_t compare = 0;
    std::array<std::uint8_t, 128> sets = kiv::seq::test::BlockFields::identitySets();
    std::vector<kiv::seq::Pattern> stored = std::vector<kiv::seq::Pattern>(256);
    kiv::seq::Pattern working;
};

// Ties, the arpeggio settings and notes or parameters above 127 have no place
// in a legacy record; tie steps are written as rests.
inline void writeLegacyRecord(std::vector<std::uint8_t>& b, std::size_t at, const kiv::seq::Pattern& p)
{
    using namespace kiv::seq::test;
    b[at + 0] = p.length;
    b[at + 1] = p.lastStep;
    b[at + 2] = std::uint8_t(p.beat);
    b[at + 3] = p.swing;
    b[at + 4] = p.rollType;
    putDouble(b, at + 5, p.tempo);
    for (std::size_t i = 0; i < 16; ++i)
    {
        b[at + 13 + i] = p.swingParts[i] ? 1 : 0;
        b[at + 29 + i] = p.rollParts[i] ? 1 : 0;
    }
    std::size_t s = at + 45;
    for (const auto& part : p.steps)
    {
        for (const kiv::seq::Step& step : part)
        {
            b[s] = step.trigger;
            b[s + 1] = step.note;
            put16(b, s + 2, step.gate);
            s += 4;
        }
    }
    for (const kiv::seq::MotionSlot& m : p.motions)
    {
        b[s] = m.used;
        b[s + 1] = m.target;
        b[s + 2] = m.parameter;
        b[s + 3] = std::uint8_t(m.mode);
        for (std::size_t i = 0; i < 128; ++i)
            put16(b, s + 4 + 2 * i, std::uint16_t(m.values[i]));
        s += 260;
    }
}

inline std::vector<std::uint8_t> writeLegacyBlock(const LegacyFields& f)
{
    using namespace kiv::seq::test;
    std::vector<std::uint8_t> b(kLegacyBlockBytes, 0);
    put32(b, 0, f.magic);
    put32(b, 4, f.selected);
    b[8] = f.compare;
    for (std::size_t i = 0; i < 128; ++i)
        b[9 + i] = f.sets[i];
    for (int r = 0; r < 256; ++r)
        writeLegacyRecord(b, legacyRecordAt(r), f.stored[std::size_t(r)]);
    writeLegacyRecord(b, legacyRecordAt(256), f.working);
    return b;
}

} // namespace kiv::integration::test
