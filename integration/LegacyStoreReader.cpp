/*
 * Rebuilds a Store from one fixed-size binary block. The size, magic and selected index are
 * checked first, then the set table and the pattern records are read from a single stream, so the
 * order of reads is the format itself. One record beyond the stored patterns holds the edit copy.
 * Any failure returns null and drops the half-built store.
 */
#include "integration/LegacyStoreReader.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace kiv::integration
{

namespace
{

using namespace kiv::seq;

constexpr int kMagic = 0x53513431; // "14QS" in file order
// Five single bytes, an 8-byte tempo and two flags per track, then 4 bytes per step (trigger,
// note, 16-bit gate) and, per motion slot, 4 bytes plus a 16-bit value for each step.
constexpr juce::int64 kRecordBytes =
    5 + 8 + 2 * kTracks + std::int64_t(kTracks) * kMaxSteps * 4 + std::int64_t(kMotionSlots) * (4 + 2 * kMaxSteps);
constexpr juce::int64 kHeaderBytes = 4 + 4 + 1 + std::int64_t(kSets) * kSetSlots;
constexpr std::size_t kBlockBytes = std::size_t(kHeaderBytes + (kPatterns + 1) * kRecordBytes);

// The sizes are computed from the sequencer's own constants. Changing one of those stops the build
// here instead of letting old blocks be read at wrong offsets.
static_assert(kRecordBytes == 14477);
static_assert(kBlockBytes == 3720726);

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// readByte returns a signed char; without the cast a stored 200 would come back as -56.
int readUnsignedByte(juce::InputStream& in) { return int(std::uint8_t(in.readByte())); }

} // namespace

bool readLegacyPattern(juce::MemoryInputStream& in, Pattern& p)
{
    p = Pattern {};
    // A short stream would read as zeros, and zeros pass for empty motion
    // slots: refuse a cut record up front instead.
    if (in.getNumBytesRemaining() < kRecordBytes)
        return false;

    const int length = readUnsignedByte(in);
    const int lastStep = readUnsignedByte(in);
    const int beat = readUnsignedByte(in);
    const int swing = readUnsignedByte(in);
    const int rollType = readUnsignedByte(in);
    const double tempo = in.readDouble();
    // The finite test is needed because NaN compares false with both tempo limits and would pass
    // them.
    if (! inRange(length, 1, kPages) || ! inRange(lastStep, 1, kStepsPerPage) || ! inRange(beat, 0, 3)
        || ! inRange(swing, 50, 75) || ! inRange(rollType, 2, 4) || ! std::isfinite(tempo) || tempo < 20.0
        || tempo > 300.0)
        return false;
    p.length = std::uint8_t(length);
    p.lastStep = std::uint8_t(lastStep);
    p.beat = Beat(beat);
    p.swing = std::uint8_t(swing);
    p.rollType = std::uint8_t(rollType);
    p.tempo = tempo;

    for (auto& on : p.swingParts)
        on = in.readByte() != 0;
    for (auto& on : p.rollParts)
        on = in.readByte() != 0;

    for (auto& part : p.steps)
    {
        for (Step& s : part)
        {
            const bool trigger = in.readByte() != 0;
            const int note = readUnsignedByte(in);
            // Kept as a signed int until the range check, since a negative gate cast first would
            // wrap, -1 becoming 65535.
            const int gate = in.readShort();
            if (! inRange(note, 0, 127) || ! inRange(gate, kMinGate, kMaxGate))
                return false;
            s.trigger = trigger ? 1 : 0;
            s.note = std::uint8_t(note);
            s.gate = std::uint16_t(gate);
        }
    }

    for (MotionSlot& m : p.motions)
    {
        const bool used = in.readByte() != 0;
        const int target = readUnsignedByte(in);
        const int parameter = readUnsignedByte(in);
        const int mode = readUnsignedByte(in);
        // Checked for unused slots too, so a bad target there still rejects the record.
        if (! inRange(target, 0, kMotionTargets - 1) || ! inRange(parameter, 0, 127) || ! inRange(mode, 0, 2))
            return false;
        m.used = used ? 1 : 0;
        m.target = std::uint8_t(target);
        m.parameter = std::uint8_t(parameter);
        m.mode = MotionMode(mode);
        for (auto& v : m.values)
        {
            // Stays signed because -1 is valid beside 0 to 127.
            const int value = in.readShort();
            if (! inRange(value, -1, 127))
                return false;
            v = std::int16_t(value);
        }
    }
    return true;
}

std::unique_ptr<Store> readLegacyStore(const juce::MemoryBlock& block)
{
    // The size must match exactly, so longer blocks are refused as well as cut ones.
    if (block.getSize() != kBlockBytes)
        return nullptr;
    // The stream reads the block's memory in place, which is enough as it does not outlive this
    // call.
    juce::MemoryInputStream in(block, false);
    if (in.readInt() != kMagic)
        return nullptr;
    // As unsigned, one comparison also rejects negatives: -1 becomes 4294967295.
    const auto selected = std::uint32_t(in.readInt());
    if (selected >= std::uint32_t(kPatterns))
        return nullptr;
    const bool compare = in.readByte() != 0;

    try
    {
        auto store = std::make_unique<Store>();
        for (int set = 0; set < kSets; ++set)
            for (int slot = 0; slot < kSetSlots; ++slot)
                store->assignSet(set, slot, readUnsignedByte(in));

        // Each record goes into the selected working copy and is committed
        // with write(j), which leaves pattern j selected for the next one.
        for (int j = 0; j < kPatterns; ++j)
        {
            if (! readLegacyPattern(in, store->editPattern()))
                return nullptr;
            store->write(j);
        }
        // The final record is the edit copy. It is read after the selection and not written back,
        // so unsaved edits stay apart from the stored pattern.
        store->select(int(selected));
        if (! readLegacyPattern(in, store->editPattern()))
            return nullptr;
        store->compare(compare);
        return store;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

} // namespace kiv::integration
