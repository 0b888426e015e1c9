#pragma once

#include "seq/ByteStream.h"
#include "seq/Pattern.h"

#include <cstddef>
#include <cstdint>

namespace kiv::seq::record
{

// One pattern as it sits in a "KIVSEQ01" block. Version 1 lacks the arpeggio
// bytes and the tie byte of each step, version 2 lacks the tie byte.
constexpr int kFirstVersion = 1;
constexpr int kCurrentVersion = 3;

constexpr std::size_t kSettingsBytes = 5 + 8 + 2 + 2; // layout, tempo, swing and roll masks
constexpr std::size_t kArpBytes = 1 + kSynthParts;
constexpr std::size_t kMotionBytes = std::size_t(kMotionSlots) * (4 + 2 * kMaxSteps);

constexpr std::size_t stepBytes(int version) { return version >= 3 ? 5 : 4; }

constexpr std::size_t recordSize(int version)
{
    if (version < kFirstVersion || version > kCurrentVersion)
        return 0;
    return kSettingsBytes + (version >= 2 ? kArpBytes : 0) + std::size_t(kTracks) * kMaxSteps * stepBytes(version)
           + kMotionBytes;
}

static_assert(recordSize(1) == 14449);
static_assert(recordSize(2) == 14455);
static_assert(recordSize(3) == 16503);

// Every field lies within what a record may hold, so that a written record
// always reads back.
bool fitsRecord(const Pattern& pattern);

// Writes the current-version record, recordSize(kCurrentVersion) bytes; the
// pattern must fit.
void writeRecord(std::uint8_t* out, const Pattern& pattern);

// Resets `pattern` to a new pattern and reads one record of `version`, taken
// whole from `in`; false when the record is cut short or at the first field
// out of range (the pattern is then partly filled).
bool readRecord(bytes::Reader& in, int version, Pattern& pattern);

} // namespace kiv::seq::record
